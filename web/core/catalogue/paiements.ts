// Payment means shared by the rental and sale files and the cash book.
export const MODES_PAIEMENT = [
  'Espèces',
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
  'Virement bancaire',
] as const;
