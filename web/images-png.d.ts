// Our SVG drawings imported with `?png` arrive as PNG data addresses, rendered at build time.
declare module '*.svg?png' {
  const donnees: string;
  export default donnees;
}
