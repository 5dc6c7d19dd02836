// The little of pdfmake's browser build that the documents use.
declare module 'pdfmake/build/pdfmake.js' {
  interface DocumentPdf {
    getBase64(): Promise<string>;
  }
  interface GenerateurPdfmake {
    createPdf(definition: object): DocumentPdf;
    addVirtualFileSystem(vfs: Record<string, string>): void;
    setFonts(polices: Record<string, Record<string, string>>): void;
    setUrlAccessPolicy(politique: (adresse: string) => boolean): void;
    localAccessPolicy?: (chemin: string) => boolean;
  }
  const generateur: GenerateurPdfmake;
  export default generateur;
}
declare module 'pdfmake/build/vfs_fonts.js' {
  const vfs: Record<string, string>;
  export default vfs;
}
