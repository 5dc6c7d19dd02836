// Phone mode, followed across window resizes and orientation changes.
import { useEffect, useState } from 'react';
import { modeTelephone } from './ecran-telephone';

export function mesurerModeTelephone(): boolean {
  const pointeurGrossier = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  return modeTelephone({ largeur: window.innerWidth, hauteur: window.innerHeight, pointeurGrossier });
}

export function useModeTelephone(): boolean {
  const [telephone, setTelephone] = useState(mesurerModeTelephone);
  useEffect(() => {
    const suivre = () => setTelephone(mesurerModeTelephone());
    window.addEventListener('resize', suivre);
    window.addEventListener('orientationchange', suivre);
    return () => {
      window.removeEventListener('resize', suivre);
      window.removeEventListener('orientationchange', suivre);
    };
  }, []);
  return telephone;
}
