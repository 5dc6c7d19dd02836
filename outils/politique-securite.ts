// The page's own Content-Security-Policy. The host sends a stricter header with every HTML
// answer of the application origin; the browser applies both, so a request must satisfy each.
// The only network peers are the page's own origin (the LAN server on a secondary device) and
// loopback; the native bridge is a script message handler and needs no origin.
export const ORIGINE_APPLICATION = 'korvel://app';

export const POLITIQUE_PAGE = [
  "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:",
  "img-src 'self' data: blob:",
  "font-src 'self' data:",
  `connect-src 'self' http://127.0.0.1:* http://localhost:* ws://127.0.0.1:* ws://localhost:* ipc: ${ORIGINE_APPLICATION}`,
].join('; ');
