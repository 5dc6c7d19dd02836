// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function FormulaireEncaissement(_p: PropsVueLoyers & { id: string | null; bail?: string | undefined; fermer(): void }) {
  return null;
}
