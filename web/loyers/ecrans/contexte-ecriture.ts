// Where the rent screens' writes go, from the screen's props: the acting account, its rights, the
// training mode, and on a collaborator's device the owner's computer.
import type { ContexteEcriture } from './ecritures';
import type { ProprietesLoyers } from './proprietes-loyers';

export function contexteEcriture(p: Pick<ProprietesLoyers, 'utilisateur' | 'permissions' | 'formation' | 'secondaire'>): ContexteEcriture {
  return { utilisateur: p.utilisateur, permissions: p.permissions, formation: p.formation, soumettre: p.secondaire?.soumettre ?? null };
}
