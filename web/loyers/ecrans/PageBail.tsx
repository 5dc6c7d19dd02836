// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function PageBail(_p: PropsVueLoyers & { id: string }) {
  return null;
}
