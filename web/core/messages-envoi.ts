// What a screen says after it saved or deleted a record, locally or by sending the change to the
// owner's computer from a collaborator's device: one set of sentences for the module screens and
// the rent screens, so that the same event reads the same everywhere.
export const MESSAGES_ENVOI = Object.freeze({
  cree: 'Enregistrement créé avec succès.',
  modifie: 'Modifications enregistrées.',
  nonApplique: 'Enregistrement non appliqué.',
  conflit: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
  horsLigne: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
  refuseMaitre: "Enregistrement refusé par l'appareil maître.",
  suppressionRefusee: "Suppression refusée par l'appareil maître.",
  suppressionNonAppliquee: 'Suppression non appliquée.',
});
