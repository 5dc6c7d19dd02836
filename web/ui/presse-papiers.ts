// Copying a text to the clipboard: the Clipboard API where the page may use it (a secure
// context), else a temporary selected text area and the copy command, which also works on a
// phone's plain http page. Failures are not reported: the user sees the text and can copy it.

export async function copierTexte(texte: string, doc: Document | undefined = globalThis.document): Promise<boolean> {
  const presse = globalThis.navigator?.clipboard;
  if (presse && typeof presse.writeText === 'function' && globalThis.isSecureContext !== false) {
    try {
      await presse.writeText(texte);
      return true;
    } catch {
      // Refused (no permission, page not focused): the text area below may still work.
    }
  }
  if (!doc?.body) return false;
  const zone = doc.createElement('textarea');
  zone.value = texte;
  zone.setAttribute('readonly', '');
  // Off screen but rendered, so that it can be selected; the page neither scrolls nor zooms.
  zone.style.cssText = 'position:fixed;top:0;left:-9999px;opacity:0;font-size:16px';
  const actif = doc.activeElement as HTMLElement | null;
  doc.body.appendChild(zone);
  try {
    zone.select();
    zone.setSelectionRange(0, texte.length);
    // The old copy command is the only way left where the Clipboard API is not offered.
    return doc.execCommand('copy');
  } catch {
    return false;
  } finally {
    zone.remove();
    actif?.focus?.();
  }
}
