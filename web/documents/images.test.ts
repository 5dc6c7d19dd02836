import { describe, expect, it } from 'vitest';
import { formatDesOctets, formatImprimable, imageUtilisable } from './images';

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
const GIF = 'R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
const JPEG = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01]).toString('base64');
const WEBP = Buffer.concat([Buffer.from('RIFF'), Buffer.from([0x24, 0, 0, 0]), Buffer.from('WEBPVP8 ')]).toString('base64');
const BMP = Buffer.from('BM6\0\0\0\0\0\0\x006\0\0\0(\0', 'latin1').toString('base64');
const SVG = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>').toString('base64');

const octets = (base64: string) => new Uint8Array(Buffer.from(base64, 'base64'));

describe('format des images des documents', () => {
  it.each([
    ['PNG', PNG, 'image/png', true],
    ['JPEG', JPEG, 'image/jpeg', true],
    ['WebP', WEBP, 'image/webp', false],
    ['GIF', GIF, null, false],
    ['BMP', BMP, null, false],
    ['SVG', SVG, null, false],
    ['PNG tronqué à 4 octets', Buffer.from(octets(PNG).subarray(0, 4)).toString('base64'), null, false],
    ['vide', '', null, false],
  ])('lit le format de %s dans ses premiers octets', (_nom, base64, format, imprimable) => {
    expect(formatDesOctets(octets(base64))).toBe(format);
    expect(formatImprimable(formatDesOctets(octets(base64)))).toBe(imprimable);
  });

  it.each([
    ['un PNG nommé PNG', `data:image/png;base64,${PNG}`, true],
    ['un JPEG nommé JPEG', `data:image/jpeg;base64,${JPEG}`, true],
    ['un JPEG nommé JPG', `data:image/jpg;base64,${JPEG}`, true],
    ['un JPEG nommé PNG', `data:image/png;base64,${JPEG}`, false],
    ['un GIF nommé PNG', `data:image/png;base64,${GIF}`, false],
    ['un PNG nommé GIF', `data:image/gif;base64,${PNG}`, false],
    ['un WebP', `data:image/webp;base64,${WEBP}`, false],
    ['un PNG sans base64', `data:image/png,${PNG}`, false],
    ['une adresse distante', 'https://exemple.test/logo.png', false],
    ['rien', undefined, false],
  ])('ne donne au générateur que ce qu’il dessine : %s', (_nom, dataUrl, attendu) => {
    expect(imageUtilisable(dataUrl)).toBe(attendu);
  });
});
