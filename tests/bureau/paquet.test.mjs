// The Debian package built by the build: its exact content, its metadata checked by the tools a
// distribution uses, and the unpacked program started as a user would start it.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { BUILD, dossierCaptures } from '../outils/korvel.mjs';
import { fenetreSurProfilNeuf } from '../outils/webdriver.mjs';

const ID = 'com.korvel.agence-immobiliere';
const TAILLES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const FICHIERS_ATTENDUS = [
  'usr/bin/korvel',
  `usr/share/applications/${ID}.desktop`,
  'usr/share/doc/korvel/changelog.gz',
  'usr/share/doc/korvel/copyright',
  ...TAILLES.map((t) => `usr/share/icons/hicolor/${t}x${t}/apps/${ID}.png`),
  `usr/share/icons/hicolor/scalable/apps/${ID}.svg`,
  'usr/share/man/man1/korvel.1.gz',
  `usr/share/metainfo/${ID}.metainfo.xml`,
].sort();

function paquet() {
  const debs = readdirSync(BUILD).filter((f) => /^korvel_[\d.]+_amd64\.deb$/.test(f));
  assert.equal(debs.length, 1, `paquets trouvés : ${debs}`);
  return join(BUILD, debs[0]);
}

describe('paquet Debian', () => {
  let racine;
  let deb;

  before(() => {
    deb = paquet();
    racine = mkdtempSync(join(tmpdir(), 'korvel-paquet-'));
    execFileSync('dpkg-deb', ['-x', deb, racine]);
  });
  after(() => rmSync(racine, { recursive: true, force: true }));

  it('porte le nom, la version, le mainteneur et des dépendances lues dans le programme', () => {
    assert.match(deb, /korvel_1\.0\.1_amd64\.deb$/);
    const champ = (nom) => execFileSync('dpkg-deb', ['--field', deb, nom], { encoding: 'utf8' }).trim();
    assert.equal(champ('Package'), 'korvel');
    assert.equal(champ('Version'), '1.0.1');
    assert.equal(champ('Architecture'), 'amd64');
    assert.match(champ('Maintainer'), /^KORVEL <[^>]+@[^>]+>$/);
    const dependances = champ('Depends').split(', ').map((d) => d.split(' ')[0]);
    for (const bibliotheque of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libbrotli1', 'libc6', 'libstdc++6']) {
      assert.ok(dependances.includes(bibliotheque), `${bibliotheque} absent de ${dependances}`);
    }
  });

  it('ne contient que le programme, son entrée de menu, ses icônes, ses métadonnées et son manuel', () => {
    const contenu = execFileSync('dpkg-deb', ['--contents', deb], { encoding: 'utf8' })
      .split('\n')
      .filter((ligne) => ligne.startsWith('-'))
      .map((ligne) => ligne.split(/\s+/).slice(5).join(' ').replace(/^\.\//, ''))
      .sort();
    assert.deepEqual(contenu, FICHIERS_ATTENDUS);
    // Icons are the logo at each size.
    for (const taille of TAILLES) {
      const png = join(racine, `usr/share/icons/hicolor/${taille}x${taille}/apps/${ID}.png`);
      assert.match(execFileSync('file', ['-b', png], { encoding: 'utf8' }), new RegExp(`PNG image data, ${taille} x ${taille}`));
    }
  });

  it("passe les vérifications de l'entrée de menu, d'AppStream et de lintian", () => {
    execFileSync('desktop-file-validate', [join(racine, `usr/share/applications/${ID}.desktop`)]);
    const appstream = spawnSync('appstreamcli', ['validate', '--no-net', join(racine, `usr/share/metainfo/${ID}.metainfo.xml`)], {
      encoding: 'utf8',
    });
    assert.equal(appstream.status, 0, appstream.stdout + appstream.stderr);
    const lintian = spawnSync('lintian', ['--display-level', '>=warning', deb], { encoding: 'utf8' });
    const etiquettes = lintian.stdout.split('\n').filter((l) => /^[EW]: /.test(l));
    assert.deepEqual(etiquettes, [], lintian.stdout);
    assert.equal(lintian.status, 0, lintian.stdout + lintian.stderr);
  });

  it("décrit l'entrée de menu en français, avec la classe de la fenêtre", () => {
    const entree = execFileSync('cat', [join(racine, `usr/share/applications/${ID}.desktop`)], { encoding: 'utf8' });
    assert.match(entree, /^Name=KORVEL Agence Immobilière Pro$/m);
    assert.match(entree, /^Comment=Gérer hors ligne/m);
    assert.match(entree, /^Categories=Office;Finance;$/m);
    assert.match(entree, new RegExp(`^Icon=${ID}$`, 'm'));
    assert.match(entree, new RegExp(`^StartupWMClass=${ID}$`, 'm'));
    assert.match(entree, /^Exec=korvel$/m);
  });

  it('répond à --version, --help et à une option inconnue', () => {
    const korvel = join(racine, 'usr/bin/korvel');
    const cas = [
      { args: ['--version'], statut: 0, sortie: /^KORVEL Agence Immobilière Pro 1\.0\.1\n$/, erreur: /^$/ },
      { args: ['--help'], statut: 0, sortie: /^Utilisation : korvel .*--navigateur.*--port N.*--automation.*--version.*--help/s, erreur: /^$/ },
      { args: ['-h'], statut: 0, sortie: /^Utilisation : korvel/, erreur: /^$/ },
      { args: ['--aide'], statut: 2, sortie: /^$/, erreur: /^Option inconnue : « --aide »\.\nUtilisation : korvel/ },
      { args: ['--port'], statut: 2, sortie: /^$/, erreur: /^L'option --port attend un numéro de port\.\n/ },
      { args: ['--navigateur', '--port', '70000'], statut: 2, sortie: /^$/, erreur: /^Port invalide : « 70000 » \(de 0 à 65535\)\.\n/ },
    ];
    for (const { args, statut, sortie, erreur } of cas) {
      const r = spawnSync(korvel, args, { encoding: 'utf8', timeout: 10_000 });
      assert.equal(r.status, statut, `${args} : ${r.stderr}`);
      assert.match(r.stdout, sortie, `${args}`);
      assert.match(r.stderr, erreur, `${args}`);
    }
  });

  it("démarre depuis le paquet sur un profil vide, sur l'initialisation du propriétaire", async () => {
    const fenetre = await fenetreSurProfilNeuf(join(racine, 'usr/bin/korvel'), 'korvel-paquet-profil-');
    try {
      await fenetre.pilote.attendreTexte("Initialisation de l'appareil maître", 30_000);
      writeFileSync(join(dossierCaptures(), 'paquet-initialisation-1200x800.png'), await fenetre.pilote.capture());
    } finally {
      await fenetre.fermer();
    }
  });
});
