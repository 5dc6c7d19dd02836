// What the shell's back action closes among the exchange dialogs: the open backup dialog
// registers its closing here while it is shown.
let fermerSauvegarde: (() => void) | null = null;

export function inscrireFermetureSauvegarde(fermer: (() => void) | null): void {
  fermerSauvegarde = fermer;
}

export function sauvegardeOuverte(): boolean {
  return fermerSauvegarde !== null;
}

/** Closes the backup dialog without doing anything; false when none is open. */
export function fermerDialogueSauvegarde(): boolean {
  if (!fermerSauvegarde) return false;
  fermerSauvegarde();
  return true;
}
