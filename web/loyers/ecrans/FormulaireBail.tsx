// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function FormulaireBail(_p: PropsVueLoyers & { id: string | null; dossier?: string | undefined; fermer(): void }) {
  return null;
}
