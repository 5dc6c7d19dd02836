// The WhatsApp message of each rent document: short, in the order a tenant reads it (what, which
// period, how much, by when), with the number and the verification code so that the message
// itself can be checked. The last step of the ladder stays a letter: the formal notice's message
// only announces it.
import { formaterMontant } from '../../core/montants';
import { lienWhatsApp } from '../../documents/whatsapp';
import type { ContenuDocument } from './document-emis';
import { titreDocumentLoyer } from './pdf-loyers';

/** The message of a document; `code` is the register's verification code (none for a provisional receipt). */
export function texteWhatsAppDocument(c: ContenuDocument, code?: string): string {
  const m = (n: number) => formaterMontant(n, c.organisme.devise);
  const titre = titreDocumentLoyer(c);
  const entete = `*${c.organisme.nom} — ${titre}${c.numero ? ` n° ${c.numero}` : ''}*`;
  const verification = code && c.numero ? [`Code de vérification : ${code}`] : [];
  if (c.releve) {
    const r = c.releve;
    return [
      entete,
      `Bonjour ${c.proprietaire.nom},`,
      `Période : du ${c.periode.debut} au ${c.periode.fin}`,
      `Solde reporté : ${m(r.report)}`,
      `Loyers et charges encaissés : ${m(r.encaisse)}`,
      `Honoraires de gestion : ${m(r.honoraires)}`,
      `Dépenses pour votre compte : ${m(r.total_depenses)}`,
      `Reversements effectués : ${m(r.total_reversements)}`,
      r.solde >= 0 ? `*Solde à reverser : ${m(r.solde)}*` : `*Avance de l'agence : ${m(-r.solde)}*`,
      `Dépôts de garantie détenus (hors solde) : ${m(r.cautions.detenu)}`,
      'Votre relevé de gérance est joint.',
      ...verification,
    ].join('\n');
  }
  if (c.decompte) {
    const d = c.decompte;
    return [
      entete,
      `Bonjour ${c.locataire.nom},`,
      `Bien : ${c.bien.libelle}`,
      `Dépôt de garantie détenu : ${m(d.caution)}`,
      `Retenues justifiées : ${m(d.total_deductions)}`,
      `*Montant à restituer : ${m(d.a_restituer)}* au plus tard le ${d.date_limite}`,
      'Le décompte détaillé est joint.',
      ...verification,
    ].join('\n');
  }
  const lignes = [entete, `Bonjour ${c.locataire.nom},`];
  const periode = c.periode.debut ? `du ${c.periode.debut} au ${c.periode.fin}` : '';
  const bien = `Bien : ${c.bien.libelle}`;
  if (c.provisoire) {
    lignes.push(`Nous avons reçu ${m(c.montant)} le ${c.paiements[0]?.date ?? c.date_emission}, en attente de validation par l'agence.`, bien, "Ce reçu provisoire ne vaut ni reçu définitif ni quittance.");
  } else if (c.sorte === 'avis') {
    lignes.push(bien, `Période : ${periode}`, `Loyer : ${m(c.loyer)}`, `Charges : ${m(c.charges)}`, `Solde antérieur : ${m(c.solde_anterieur)}`, `*Total à payer : ${m(c.total)}* avant le ${c.periode.date_echeance}`);
  } else if (c.sorte === 'quittance') {
    lignes.push(bien, `Période : ${periode}`, `Loyer : ${m(c.loyer)}`, `Charges : ${m(c.charges)}`, `*Total réglé : ${m(c.total)}*`, 'Votre quittance de loyer est jointe. Merci pour votre règlement.');
  } else if (c.sorte === 'recu') {
    lignes.push(bien, `Période : ${periode}`, `Montant reçu : ${m(c.montant)} le ${c.paiements[0]?.date ?? ''}`);
    if (c.reste > 0) lignes.push(`Reste à payer : ${m(c.reste)}`, c.avertissement ?? '');
    else lignes.push('La période est entièrement payée.');
  } else if (c.sorte === 'relance') {
    lignes.push(bien, `Sauf erreur de notre part, votre loyer présente un impayé de *${m(c.total)}* (${periode}).`, `Merci de le régler sous ${c.delai ?? 'huit jours'}. Si c'est déjà fait, ne tenez pas compte de ce message.`);
  } else {
    lignes.push(bien, `Impayé de *${m(c.total)}* (${periode}) : une mise en demeure de payer sous ${c.delai ?? 'huit jours'} vous est adressée par courrier.`);
  }
  lignes.push(...verification);
  return lignes.filter((l) => l !== '').join('\n');
}

/** Who a document's message goes to: the owner for their statement, the tenant otherwise (numbers from the directory). */
export function destinataireWhatsApp(c: ContenuDocument): string {
  return (c.releve ? c.proprietaire.telephone : c.locataire.telephone) ?? '';
}

/** The click-to-chat link of a document, to its addressee's number. */
export function lienWhatsAppDocument(c: ContenuDocument, code?: string): string {
  return lienWhatsApp(texteWhatsAppDocument(c, code), destinataireWhatsApp(c));
}
