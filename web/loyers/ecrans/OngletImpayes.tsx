// (being built)
import type { PropsVueLoyers } from './proprietes-loyers';

export function OngletImpayes(_p: PropsVueLoyers) {
  return null;
}
