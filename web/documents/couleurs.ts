// The colours of every printed document: the business documents and the training titles share
// them, so that a certificate and a list report of the same office print in the same blue and gold.
export const BLEU = '#1D3F91';
export const OR = '#E8A808';
export const ENCRE = '#111318';
export const BLANC = '#FFFFFF';
/** Footers and secondary lines. */
export const GRIS = '#5A6070';
export const ARDOISE = '#334155';
export const GRIS_BLEU = '#475569';
export const BORD_FORT = '#64748B';
/** Table rules and thin frames. */
export const FILET = '#94A3B8';
/** Background of labels and alternate rows. */
export const FOND_CLAIR = '#F8FAFC';
export const FOND_TOTAUX = '#E4E7EC';
