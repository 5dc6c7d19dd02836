// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function OngletEncaissements(_p: PropsVueLoyers) {
  return null;
}
