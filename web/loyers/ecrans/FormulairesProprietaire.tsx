// The owner's two small forms on the owner's computer: a payout of the statement's balance (above
// it, an in-app confirmation records the difference as an advance) and an expense paid for the
// owner. Each write reads the stores again first and is refused whole, with French sentences,
// when something is wrong.
import { useState, type FormEvent, type ReactNode } from 'react';
import { aujourdhui } from '../../core/dates';
import { formaterMontant } from '../../core/montants';
import { Dialogue } from '../../ui/Dialogue';
import { MODES_ENCAISSEMENT, type ModeEncaissement } from '../bail-encaissement';
import { OperationRefusee } from '../donnees-gerance';
import { enregistrerDepense, enregistrerReversement, ReversementSuperieurAuSolde, type DemandeReversement } from '../ecritures-proprietaires';
import { annoncer } from './annonce';
import { ChampSaisie } from './ChampSaisie';
import { entierSaisi } from './saisies';

export interface EntreesFormulaire {
  proprietaire: string;
  utilisateur: string;
  formation: boolean;
  fermer(): void;
  apresEcriture(): Promise<void>;
}

/** The sentences of a refused write, or the error's own. */
function fautesDe(e: unknown): string[] {
  if (e instanceof OperationRefusee) return [...e.fautes];
  return [e instanceof Error ? e.message : String(e)];
}

/** The payment mode of an owner's operation. */
export function ChoixMode({ valeur, changer }: { valeur: ModeEncaissement; changer(m: ModeEncaissement): void }) {
  return (
    <ChampSaisie libelle="Mode de paiement">
      <select value={valeur} onChange={(e) => changer(e.target.value as ModeEncaissement)}>
        {MODES_ENCAISSEMENT.map((x) => (
          <option key={x} value={x}>
            {x}
          </option>
        ))}
      </select>
    </ChampSaisie>
  );
}

function Cadre(p: { titre: string; id: string; fautes: string[]; occupe: boolean; soumettre(): void; fermer(): void; libelle: string; children: ReactNode }) {
  const envoyer = (e: FormEvent) => {
    e.preventDefault();
    p.soumettre();
  };
  return (
    <form className="korvel-loyers-groupe korvel-proprietaire-formulaire" aria-labelledby={p.id} onSubmit={envoyer} noValidate>
      <h3 id={p.id} className="korvel-loyers-sous-titre">
        {p.titre}
      </h3>
      {p.fautes.length > 0 && (
        <div className="korvel-erreur" role="alert">
          {p.fautes.map((f) => (
            <p key={f}>{f}</p>
          ))}
        </div>
      )}
      <fieldset className="korvel-proprietaire-champs" disabled={p.occupe}>
        <div className="korvel-loyers-grille">{p.children}</div>
      </fieldset>
      <div className="korvel-actions korvel-loyers-actions">
        <button type="button" className="korvel-bouton" disabled={p.occupe} onClick={p.fermer}>
          Fermer
        </button>
        <button type="submit" className="korvel-bouton korvel-bouton-primaire" disabled={p.occupe} aria-busy={p.occupe || undefined}>
          {p.occupe ? 'Enregistrement…' : p.libelle}
        </button>
      </div>
    </form>
  );
}

/** "Enregistrer le reversement": the amount proposed is what may be paid now for the period. */
export function FormulaireReversement(p: EntreesFormulaire & { du: string; au: string; disponible: number; nom: string }) {
  const [montant, setMontant] = useState(p.disponible > 0 ? String(p.disponible) : '');
  const [date, setDate] = useState(aujourdhui());
  const [mode, setMode] = useState<ModeEncaissement>('Virement bancaire');
  const [reference, setReference] = useState('');
  const [fautes, setFautes] = useState<string[]>([]);
  const [occupe, setOccupe] = useState(false);
  const [confirmation, setConfirmation] = useState<string | null>(null);

  const ecrire = async (avance: boolean) => {
    const demande: DemandeReversement = { proprietaire: p.proprietaire, periode_du: p.du, periode_au: p.au, date: date.trim(), montant: entierSaisi(montant), mode, reference: reference.trim(), avance };
    setOccupe(true);
    setFautes([]);
    try {
      const r = await enregistrerReversement(demande, p.utilisateur, { formation: p.formation });
      setConfirmation(null);
      const avanceFaite = r.operation.montant > r.disponible ? ` dont ${formaterMontant(r.operation.montant - r.disponible)} d'avance` : '';
      annoncer(`Reversement de ${formaterMontant(r.operation.montant)}${avanceFaite} à ${p.nom} enregistré, avec ${r.caisse.length} écriture${r.caisse.length > 1 ? 's' : ''} de caisse.`);
      await p.apresEcriture();
      p.fermer();
    } catch (e) {
      if (e instanceof ReversementSuperieurAuSolde) setConfirmation(e.fautes[0] ?? e.message);
      else {
        setConfirmation(null);
        setFautes(fautesDe(e));
      }
    } finally {
      setOccupe(false);
    }
  };

  return (
    <>
      <Cadre titre="Enregistrer le reversement" id="korvel-reversement-titre" fautes={fautes} occupe={occupe} soumettre={() => void ecrire(false)} fermer={p.fermer} libelle="Enregistrer le reversement">
        <p className="korvel-loyers-champ-large korvel-loyers-discret">
          Période du {p.du} au {p.au} — disponible à reverser : <strong>{formaterMontant(p.disponible)}</strong>
        </p>
        <ChampSaisie libelle="Montant (FCFA) *" inputMode="numeric" autoComplete="off" valeur={montant} onChange={setMontant} />
        <ChampSaisie libelle="Date du reversement *" placeholder="JJ/MM/AAAA" inputMode="numeric" valeur={date} onChange={setDate} />
        <ChoixMode valeur={mode} changer={setMode} />
        <ChampSaisie libelle="Référence" autoComplete="off" valeur={reference} onChange={setReference} />
      </Cadre>
      {confirmation && (
        <Dialogue
          titre="Reversement supérieur au solde"
          onFermer={() => setConfirmation(null)}
          actions={
            <>
              <button type="button" className="korvel-bouton" disabled={occupe} onClick={() => setConfirmation(null)}>
                Retour
              </button>
              <button type="button" className="korvel-bouton korvel-bouton-primaire" disabled={occupe} onClick={() => void ecrire(true)}>
                {occupe ? 'Enregistrement…' : "Enregistrer avec l'avance"}
              </button>
            </>
          }
        >
          <p>{confirmation}</p>
        </Dialogue>
      )}
    </>
  );
}

/** An expense paid for the owner, against one of their properties or none. */
export function FormulaireDepense(p: EntreesFormulaire & { biens: readonly { id: string; libelle: string }[] }) {
  const [montant, setMontant] = useState('');
  const [date, setDate] = useState(aujourdhui());
  const [bien, setBien] = useState('');
  const [mode, setMode] = useState<ModeEncaissement>('Espèces');
  const [reference, setReference] = useState('');
  const [note, setNote] = useState('');
  const [fautes, setFautes] = useState<string[]>([]);
  const [occupe, setOccupe] = useState(false);

  const ecrire = async () => {
    setOccupe(true);
    setFautes([]);
    try {
      const o = await enregistrerDepense({ proprietaire: p.proprietaire, bien, date: date.trim(), montant: entierSaisi(montant), mode, reference: reference.trim(), note: note.trim() }, p.utilisateur, { formation: p.formation });
      annoncer(`Dépense de ${formaterMontant(o.montant)} enregistrée pour le compte du propriétaire.`);
      await p.apresEcriture();
      p.fermer();
    } catch (e) {
      setFautes(fautesDe(e));
    } finally {
      setOccupe(false);
    }
  };

  return (
    <Cadre titre="Dépense pour le compte du propriétaire" id="korvel-depense-titre" fautes={fautes} occupe={occupe} soumettre={() => void ecrire()} fermer={p.fermer} libelle="Enregistrer la dépense">
      <ChampSaisie libelle="Montant (FCFA) *" inputMode="numeric" autoComplete="off" valeur={montant} onChange={setMontant} />
      <ChampSaisie libelle="Date *" placeholder="JJ/MM/AAAA" inputMode="numeric" valeur={date} onChange={setDate} />
      <ChampSaisie libelle="Bien">
        <select value={bien} onChange={(e) => setBien(e.target.value)}>
          <option value="">Aucun bien en particulier</option>
          {p.biens.map((b) => (
            <option key={b.id} value={b.id}>
              {b.libelle}
            </option>
          ))}
        </select>
      </ChampSaisie>
      <ChoixMode valeur={mode} changer={setMode} />
      <ChampSaisie libelle="Référence (facture, reçu)" autoComplete="off" valeur={reference} onChange={setReference} />
      <ChampSaisie libelle="Objet de la dépense" autoComplete="off" valeur={note} onChange={setNote} />
    </Cadre>
  );
}
