// The training screen: the learner's progress line, the status card, the evaluation of the chosen
// module, one card per module and, once every module has passed, the diploma card. The selected
// module, the answers, the message and the open title live only while the screen is shown.
import { useCallback, useEffect, useRef, useState } from 'react';
import { aujourdhui } from '../core/dates';
import type { DefinitionModule } from '../core/definition';
import { NOM_APPLICATION } from '../core/identite';
import { CarteModule } from './CarteModule';
import { DialogueTitre } from './DialogueTitre';
import { FormulaireEvaluation } from './FormulaireEvaluation';
import {
  compterFichesFormation,
  diplomeAcquis,
  ecrireProgres,
  ligneProgression,
  lireProgression,
  nombreReussis,
  noterEvaluation,
  progressionDepuis,
  referenceDiplome,
  type Progression,
  type Reponses,
} from './progression';
import { SEUIL_REUSSITE } from './questions';
import type { RequeteTitre } from './titre';
import './formation.css';

export interface PropsEcranFormation {
  modules: readonly DefinitionModule[];
  /** The learner key: the signed-in account's full name. */
  apprenant: string;
  /** The signed-in account's identifier, shown beside the name. */
  identifiant: string;
  onDemarrerPratique(moduleId: string): void;
}

export function EcranFormation(p: PropsEcranFormation) {
  const [progression, setProgression] = useState<Progression>(new Map());
  const [fiches, setFiches] = useState<Record<string, number>>({});
  const [choisi, setChoisi] = useState<DefinitionModule | null>(null);
  const [reponses, setReponses] = useState<Reponses>({});
  const [message, setMessage] = useState('');
  const [titre, setTitre] = useState<RequeteTitre | null>(null);
  const formulaire = useRef<HTMLFormElement>(null);

  const charger = useCallback(async () => {
    const [prog, comptes] = await Promise.all([
      lireProgression(p.apprenant).catch(() => new Map()),
      compterFichesFormation(p.modules).catch(() => ({})),
    ]);
    setProgression(prog);
    setFiches(comptes);
  }, [p.apprenant, p.modules]);

  useEffect(() => {
    void charger();
  }, [charger]);

  useEffect(() => {
    if (choisi) formulaire.current?.scrollIntoView({ block: 'start' });
  }, [choisi]);

  const evaluer = (m: DefinitionModule) => {
    setChoisi(m);
    setReponses({});
    setMessage('');
  };

  const corriger = async () => {
    if (!choisi) return;
    const resultat = noterEvaluation({ definition: choisi, apprenant: p.apprenant, reponses, precedent: progression.get(choisi.id) });
    if (!resultat.complet) {
      setMessage(resultat.message);
      return;
    }
    try {
      await ecrireProgres(resultat.enregistrement);
    } catch {
      setMessage("Enregistrement de l'évaluation impossible sur cet appareil.");
      return;
    }
    // The screen shows what was written at once, in the same frame as the message.
    const ecrit = progressionDepuis([resultat.enregistrement], p.apprenant).get(choisi.id) ?? {};
    setProgression((avant) => new Map(avant).set(choisi.id, ecrit));
    setMessage(resultat.message);
    setChoisi(null);
    setReponses({});
  };

  const ouvrirCertificat = (m: DefinitionModule) => {
    const pm = progression.get(m.id);
    setTitre({
      typeTitre: 'certificat',
      apprenant: p.apprenant,
      moduleNom: m.nom,
      ...(pm?.note !== undefined ? { note: pm.note } : {}),
      dateReussite: pm?.dateReussite ?? '',
      dateDelivrance: pm?.dateDelivrance ?? '',
      reference: pm?.reference ?? '',
    });
  };

  const ouvrirDiplome = () => {
    const jour = aujourdhui();
    setTitre({ typeTitre: 'diplome', apprenant: p.apprenant, dateReussite: jour, dateDelivrance: jour, reference: referenceDiplome() });
  };

  const reussis = nombreReussis(p.modules, progression);
  return (
    <section className="korvel-section korvel-formation">
      <h2>{`Formation officielle — ${NOM_APPLICATION}`}</h2>
      <p className="korvel-formation-ligne">{ligneProgression(p.apprenant, p.identifiant, reussis, p.modules.length)}</p>
      <div className="korvel-formation-etat" role="status">
        {message && (
          <div className="korvel-info korvel-formation-message">
            <span>{message}</span>
            <button type="button" className="korvel-bouton korvel-bouton-petit" onClick={() => setMessage('')}>
              Fermer
            </button>
          </div>
        )}
      </div>
      {choisi && (
        <FormulaireEvaluation
          ref={formulaire}
          module={choisi}
          reponses={reponses}
          onRepondre={(id, index) => setReponses((r) => ({ ...r, [id]: index }))}
          onAnnuler={() => {
            setChoisi(null);
            setReponses({});
          }}
          onCorriger={() => void corriger()}
        />
      )}
      {diplomeAcquis(p.modules, progression) && (
        <div className="korvel-formation-diplome">
          <strong>Diplôme officiel KORVEL de fin de formation acquis</strong>
          <p>{`Tous les ${p.modules.length} modules ont atteint le seuil de ${SEUIL_REUSSITE}/20.`}</p>
          <button type="button" className="korvel-bouton korvel-bouton-primaire" onClick={ouvrirDiplome}>
            Ouvrir le diplôme officiel KORVEL
          </button>
        </div>
      )}
      <div className="korvel-formation-modules">
        {p.modules.map((m) => (
          <CarteModule
            key={m.id}
            module={m}
            progres={progression.get(m.id)}
            fiches={fiches[m.id] ?? 0}
            onPratiquer={() => p.onDemarrerPratique(m.id)}
            onEvaluer={() => evaluer(m)}
            onCertificat={() => ouvrirCertificat(m)}
          />
        ))}
      </div>
      {titre && <DialogueTitre requete={titre} onFermer={() => setTitre(null)} onMessage={setMessage} />}
    </section>
  );
}
