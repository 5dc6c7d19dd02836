// The publisher's logo, signature and stamp as PNG data addresses, rendered at build time from the
// drawings of ../medias/editeur/. Only the training, help and about screens import this file, so
// the images travel in their scripts and never in the start-up script.
import cachet from '../medias/editeur/cachet-editeur.svg?png';
import logo from '../medias/editeur/logo-editeur.svg?png';
import signature from '../medias/editeur/signature-editeur.svg?png';

export interface ImagesEditeur {
  logo: string;
  signature: string;
  cachet: string;
}

export const IMAGES_EDITEUR: Readonly<ImagesEditeur> = Object.freeze({ logo, signature, cachet });
