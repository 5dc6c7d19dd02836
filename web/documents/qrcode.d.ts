// The few types of the npm `qrcode` encoder that the tests use to check our own QR codes.
declare module 'qrcode' {
  interface Segment {
    data: Uint8Array | string;
    mode: 'byte' | 'alphanumeric' | 'numeric' | 'kanji';
  }
  interface Symbole {
    version: number;
    modules: { size: number; get(ligne: number, colonne: number): number | boolean };
  }
  const QRCode: {
    create(donnees: string | Segment[], options: { errorCorrectionLevel: 'L' | 'M' | 'Q' | 'H'; maskPattern?: number; version?: number }): Symbole;
  };
  export default QRCode;
}
