// Rendering a PDF holds the page for a moment: the busy state must be painted first. A page
// that is not shown gets no animation frame, hence the timer as well.
export function laisserPeindre(): Promise<void> {
  return new Promise((r) => {
    const fini = setTimeout(r, 100);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fini);
        r();
      }, 0),
    );
  });
}
