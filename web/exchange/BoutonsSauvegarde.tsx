// The two backup buttons of the settings screen, the restore file choice and the dialog.
import { useRef, useState, type ChangeEvent } from 'react';
import type { Structure } from '../core/parametres';
import { Icone } from '../ui/Icone';
import { DialogueSauvegarde, type ModeSauvegarde } from './DialogueSauvegarde';
import { exporterSauvegarde, messageExport, restaurerSauvegarde } from './sauvegarde-chiffree';
import './echange.css';

export function BoutonsSauvegarde(p: {
  structure: Structure;
  utilisateur: string;
  disabled?: boolean;
  onMessage: (message: string) => void;
  /** After a restore: the settings it carried (laid over the defaults), and fresh record counts. */
  apresRestauration: (structure: Structure | undefined) => void;
}) {
  const [mode, setMode] = useState<ModeSauvegarde | null>(null);
  const fichier = useRef<HTMLInputElement>(null);
  const texte = useRef('');

  const choisir = async (e: ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = '';
    if (!choisi) return;
    try {
      texte.current = await choisi.text();
    } catch {
      texte.current = '';
    }
    setMode('import');
  };

  const valider = async (phrase: string) => {
    if (mode === 'export') {
      const r = await exporterSauvegarde(p.structure, phrase);
      setMode(null);
      p.onMessage(messageExport(r));
      return;
    }
    const r = await restaurerSauvegarde(texte.current, phrase, p.utilisateur);
    texte.current = '';
    setMode(null);
    p.apresRestauration(r.structure);
    p.onMessage(r.message);
  };

  return (
    <>
      <input ref={fichier} type="file" accept="application/json,.json" hidden aria-label="Fichier de sauvegarde" onChange={(e) => void choisir(e)} />
      <button type="button" className="korvel-bouton" disabled={p.disabled} onClick={() => setMode('export')}>
        <Icone nom="cadenas" />
        Exporter sauvegarde AES-256-GCM
      </button>
      <button type="button" className="korvel-bouton" disabled={p.disabled} onClick={() => fichier.current?.click()}>
        <Icone nom="importer" />
        Restaurer sauvegarde
      </button>
      {mode && <DialogueSauvegarde mode={mode} onAnnuler={() => setMode(null)} onValider={valider} />}
    </>
  );
}
