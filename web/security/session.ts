// The session marker: the id of the unlocked account, kept in session storage so that it
// survives a reload of the page but not a restart of the application.
import { effacer, ecrire, lire, stockageSession, type StockageWeb } from '../core/stockage-web';

export const CLE_SESSION = 'korvel-session-uid';

export const lireMarqueurSession = (s: StockageWeb | null = stockageSession()) => lire(s, CLE_SESSION);
export const ecrireMarqueurSession = (id: string, s: StockageWeb | null = stockageSession()) => ecrire(s, CLE_SESSION, id);
export const supprimerMarqueurSession = (s: StockageWeb | null = stockageSession()) => effacer(s, CLE_SESSION);
