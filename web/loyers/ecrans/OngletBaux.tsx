// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function OngletBaux(_p: PropsVueLoyers) {
  return null;
}
