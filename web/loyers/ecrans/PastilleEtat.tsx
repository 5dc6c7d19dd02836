// The state of a lease, a payment or a due as a coloured badge; the colour follows the meaning
// (settled, waiting, late, set aside) and the text is always there, so colour is never the only sign.
const COULEURS: Readonly<Record<string, string>> = {
  Actif: 'vert',
  Payé: 'vert',
  Validé: 'vert',
  'À venir': 'bleu',
  'À vérifier': 'orange',
  'À annuler': 'orange',
  Émis: 'vert',
  Partiel: 'orange',
  'Doublon probable': 'rouge',
  Impayé: 'rouge',
  'En retard': 'rouge',
  Résilié: 'gris',
  Terminé: 'gris',
  Annulé: 'gris',
};

export function PastilleEtat({ etat }: { etat: string }) {
  return <span className={`korvel-pastille korvel-pastille-${COULEURS[etat] ?? 'gris'}`}>{etat}</span>;
}
