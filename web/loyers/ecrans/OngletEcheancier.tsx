// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function OngletEcheancier(_p: PropsVueLoyers) {
  return null;
}
