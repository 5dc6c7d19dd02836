import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { actifsKorvel, imagesPng } from './outils/vite-actifs';
import { POLITIQUE_PAGE } from './outils/politique-securite';

const racineWeb = fileURLToPath(new URL('./web', import.meta.url));
// KORVEL_BUILD lets several work trees or agents build side by side (default: build).
const sortie = fileURLToPath(new URL(`./${process.env.KORVEL_BUILD ?? 'build'}/web`, import.meta.url));

export default defineConfig({
  root: racineWeb,
  // Relative references let the same page work under korvel://app/ and under the LAN address.
  base: './',
  publicDir: false,
  plugins: [
    react(),
    imagesPng(),
    actifsKorvel({ racineWeb, sortie }),
    {
      name: 'korvel-csp',
      transformIndexHtml: (html) => html.replace('%KORVEL_CSP%', POLITIQUE_PAGE),
    },
  ],
  build: {
    outDir: sortie,
    emptyOutDir: true,
    // The window and the LAN share serve the same store; the store is compressed anyway.
    modulePreload: false,
    chunkSizeWarningLimit: 2000,
    // One style sheet for the whole application, loaded with the page: a screen whose script comes
    // later is styled from its first frame.
    cssCodeSplit: false,
    rollupOptions: {
      // The single style sheet keeps the entry's name, as the page's script does.
      output: { assetFileNames: (actif) => (actif.names.includes('style.css') ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]') },
    },
  },
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx', 'outils/**/*.test.ts'],
    environment: 'node',
    // Storage tests run whole IndexedDB transactions: give them room on a slow or busy machine.
    testTimeout: 20_000,
  },
});
