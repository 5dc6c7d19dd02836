/*
 * Tests the asset store and the tools that feed it. Lookups in the compiled-in store resolve
 * extension-less routes to the page, and identical files share one stored copy. `type_mime` picks
 * a type from the extension, else from the bytes. The packer sorts, deduplicates and compresses a
 * folder; MagasinDePaquet turns its output into a store shaped like the embedded one. Brotli
 * decoding rejects corrupt streams and wrong sizes, and the store rejects entries that run past
 * its data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/brotli.hpp"
#include "assets/empaqueteur.hpp"
#include "assets/magasin_actifs.hpp"

namespace korvel::actifs {
namespace {

// Every test reads this one compiled-in store.
const MagasinActifs& magasin() { return magasin_integre(); }

// Bytes of /index.html, which fallback routes are compared against; `.value()` throws if the store
// has no page, failing the test.
std::string page() { return magasin().resoudre("/index.html").value().octets; }

// The compiled-in store answers the application's own routes with the page.
TEST(MagasinIntegre, ResolutionDesChemins) {
  struct Cas {
    std::string_view chemin;
    std::string_view cle;
    std::string_view type;
  };
  // Paths with no extension, with or without a leading slash and including "", fall back to
  // /index.html as text/html. A path with an extension resolves to its own key: "/icones/cadenas"
  // gets the page while "/icones/cadenas.svg" gets the SVG.
  for (const Cas& cas :
       {Cas{"/", "/index.html", "text/html"}, Cas{"", "/index.html", "text/html"},
        Cas{"/rejoindre-equipe", "/index.html", "text/html"}, Cas{"rejoindre-equipe", "/index.html", "text/html"},
        Cas{"/icones/cadenas", "/index.html", "text/html"},
        Cas{"/icones/cadenas.svg", "/icones/cadenas.svg", "image/svg+xml"},
        Cas{"/favicon.svg", "/favicon.svg", "image/svg+xml"}, Cas{"/icon-512.png", "/icon-512.png", "image/png"},
        Cas{"/KORVEL_GATE_PASS.json", "/KORVEL_GATE_PASS.json", "application/json"}}) {
    SCOPED_TRACE(std::string(cas.chemin));
    const auto actif = magasin().resoudre(cas.chemin);
    ASSERT_TRUE(actif.has_value());
    EXPECT_EQ(actif->cle, cas.cle);
    EXPECT_EQ(actif->type_mime, cas.type);
  }
  // Fallback routes return the very bytes of the page, not just its key.
  EXPECT_EQ(magasin().resoudre("/rejoindre-equipe")->octets, page());
  EXPECT_EQ(magasin().resoudre("/icones/cadenas")->octets, page());
}

// Three PNG keys share one offset and two SVG keys share another, so identical files occupy one
// place in the data and resolve to equal bytes.
TEST(MagasinIntegre, ContenusIdentiquesStockesUneFois) {
  const auto* png256 = magasin().trouver("/icon-256.png");
  const auto* png512 = magasin().trouver("/icon-512.png");
  const auto* logo_png = magasin().trouver("/medias/logos/logo-agence-immobiliere-512.png");
  const auto* favicon = magasin().trouver("/favicon.svg");
  const auto* logo_svg = magasin().trouver("/medias/logos/logo-agence-immobiliere-hdr.svg");
  ASSERT_TRUE(png256 && png512 && logo_png && favicon && logo_svg);
  EXPECT_EQ(png256->decalage, png512->decalage);
  EXPECT_EQ(png256->decalage, logo_png->decalage);
  EXPECT_EQ(favicon->decalage, logo_svg->decalage);
  EXPECT_EQ(magasin().resoudre("/icon-256.png")->octets, magasin().resoudre("/icon-512.png")->octets);
  EXPECT_TRUE(magasin().resoudre("/icon-256.png")->octets.starts_with("\x89PNG"));
}

TEST(MagasinIntegre, PageScriptsEtIcones) {
  const std::string html = page();
  EXPECT_NE(html.find("<html lang=\"fr\" data-theme=\"clair\">"), std::string::npos);
  std::size_t scripts = 0;
  std::size_t styles = 0;
  std::size_t icones = 0;
  for (const auto& entree : magasin().entrees()) {
    const std::string_view cle = entree.cle;
    if (cle.starts_with("/assets/index-") && cle.ends_with(".js")) {
      ++scripts;
      // The page must load its script by a relative path: key "/assets/index-abc.js" must appear
      // as src="./assets/index-abc.js".
      EXPECT_NE(html.find("src=\"." + std::string(cle) + "\""), std::string::npos) << cle;
      EXPECT_EQ(magasin().resoudre(cle)->type_mime, "text/javascript");
    }
    if (cle.starts_with("/assets/index-") && cle.ends_with(".css")) {
      ++styles;
      EXPECT_EQ(magasin().resoudre(cle)->type_mime, "text/css");
    }
    if (cle.starts_with("/icones/")) ++icones;
    // Every entry decompresses to its recorded size.
    const auto contenu = magasin().contenu(entree);
    ASSERT_TRUE(contenu.ok()) << cle;
    EXPECT_EQ(contenu.valeur().size(), entree.taille) << cle;
  }
  // Exactly one script bundle and one stylesheet, and 56 icons under /icones/.
  EXPECT_EQ(scripts, 1U);
  EXPECT_EQ(styles, 1U);
  EXPECT_EQ(icones, 56U);
}

// The extension is matched without regard to case ("CSS"). Without an extension, the content
// decides: a doctype is recognised after leading whitespace and in lower case. A dot in a folder
// name ("/dossier.v2/fichier") is not an extension, so that case falls to
// application/octet-stream.
TEST(TypesMime, ParExtensionPuisParContenu) {
  struct Cas {
    std::string_view chemin;
    std::string_view contenu;
    std::string_view type;
  };
  for (const Cas& cas : {
           Cas{"/a.html", "", "text/html"},
           Cas{"/assets/index-x.js", "", "text/javascript"},
           Cas{"/assets/index-x.CSS", "", "text/css"},
           Cas{"/i.svg", "", "image/svg+xml"},
           Cas{"/r.json", "", "application/json"},
           Cas{"/p.png", "", "image/png"},
           Cas{"/rejoindre-equipe", "<!DOCTYPE html><html>", "text/html"},
           Cas{"/", "\n  <!doctype html>", "text/html"},
           Cas{"/sans-extension", "\x89PNG\r\n", "image/png"},
           Cas{"/dossier.v2/fichier", "octets", "application/octet-stream"},
       }) {
    EXPECT_EQ(type_mime(cas.chemin, cas.contenu), cas.type) << cas.chemin;
  }
}

/** A store read straight from a freshly packed folder, as the executable would embed it. */
struct MagasinDePaquet {
  // `table` is declared before `magasin`, so it is built first and already filled when `magasin`
  // is constructed from it.
  explicit MagasinDePaquet(const Paquet& paquet)
      : table(entrees_de(paquet)),
        magasin(table, {reinterpret_cast<const std::uint8_t*>(paquet.donnees.data()), paquet.donnees.size()}) {}
  // Copies each packed entry's key, offset, compressed size and original size, in the order
  // EntreeActif takes them.
  static std::vector<EntreeActif> entrees_de(const Paquet& paquet) {
    std::vector<EntreeActif> entrees;
    for (const auto& e : paquet.entrees) entrees.push_back({e.cle, e.decalage, e.taille_compressee, e.taille});
    return entrees;
  }
  std::vector<EntreeActif> table;
  MagasinActifs magasin;
};

class Empaquetage : public ::testing::Test {
 protected:
  // The seed plus the test name gives each test its own folder; remove_all clears what an
  // interrupted run left. Two identical 5000-byte files in different folders exercise
  // deduplication, and an empty file exercises size zero.
  void SetUp() override {
    dossier_ = std::filesystem::temp_directory_path() /
               ("korvel-empaquetage-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dossier_);
    ecrire("index.html", "<!doctype html><p>page</p>");
    ecrire("a/un.png", std::string(5000, 'x'));
    ecrire("b/deux.png", std::string(5000, 'x'));
    ecrire("vide.txt", "");
  }
  void TearDown() override { std::filesystem::remove_all(dossier_); }
  void ecrire(const std::string& chemin, const std::string& contenu) {
    std::filesystem::create_directories((dossier_ / chemin).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before the test
    // reads the folder.
    std::ofstream(dossier_ / chemin, std::ios::binary) << contenu;
  }
  std::filesystem::path dossier_;
};

// Keys are sorted, so "/a/un.png" < "/b/deux.png" < "/index.html" < "/vide.txt"; the two identical
// PNGs share one offset.
TEST_F(Empaquetage, DedupliqueTrieEtDecompresse) {
  auto paquet = empaqueter(dossier_);
  ASSERT_TRUE(paquet.ok()) << paquet.erreur();
  const auto& entrees = paquet.valeur().entrees;
  ASSERT_EQ(entrees.size(), 4U);
  EXPECT_EQ(entrees[0].cle, "/a/un.png");
  EXPECT_EQ(entrees[1].cle, "/b/deux.png");
  EXPECT_EQ(entrees[2].cle, "/index.html");
  EXPECT_EQ(entrees[0].decalage, entrees[1].decalage);
  // Compression actually happened: 10 kB of repeated bytes stored once, in a few bytes.
  EXPECT_LT(paquet.valeur().donnees.size(), 200U);
  // The uncompressed total counts duplicates each time: 5000 + 5000 for the PNGs, plus 26 for the
  // page (15 for the doctype and 11 for "<p>page</p>"), plus 0 for the empty file.
  EXPECT_EQ(paquet.valeur().taille_non_compressee, 10000U + 26U);

  const MagasinDePaquet lu(paquet.valeur());
  const MagasinActifs& magasin_test = lu.magasin;
  EXPECT_EQ(magasin_test.resoudre("/b/deux.png")->octets, std::string(5000, 'x'));
  EXPECT_EQ(magasin_test.resoudre("/vide.txt")->octets, "");
  // An unknown extension-less path falls back to the packed page.
  EXPECT_EQ(magasin_test.resoudre("/nulle-part")->octets, "<!doctype html><p>page</p>");

  const auto source = source_table(paquet.valeur());
  // The generated table lists the first entry at offset 0.
  EXPECT_NE(source.find("{\"/a/un.png\", 0u,"), std::string::npos);
}

// Without an index.html, routes resolve to nothing rather than to some other entry.
TEST_F(Empaquetage, SansPageRienNeRepondAuxRoutes) {
  std::filesystem::remove(dossier_ / "index.html");
  auto paquet = empaqueter(dossier_);
  ASSERT_TRUE(paquet.ok());
  const MagasinDePaquet lu(paquet.valeur());
  const MagasinActifs& magasin_test = lu.magasin;
  EXPECT_FALSE(magasin_test.resoudre("/rejoindre-equipe").has_value());
  EXPECT_FALSE(magasin_test.resoudre("/").has_value());
}

// The input is 23 bytes. Decoding must produce exactly the expected size, so 10 is refused. A
// stream cut in half and bytes that are not brotli are refused too.
TEST(Brotli, DonneesCorrompuesOuTailleFausseRefusees) {
  const auto compresse = compresser_brotli("bonjour bonjour bonjour");
  ASSERT_TRUE(compresse.ok());
  const auto* octets = reinterpret_cast<const std::uint8_t*>(compresse.valeur().data());
  const std::span<const std::uint8_t> flux(octets, compresse.valeur().size());
  EXPECT_EQ(decompresser_brotli(flux, 23).valeur(), "bonjour bonjour bonjour");
  EXPECT_FALSE(decompresser_brotli(flux, 10).ok());
  EXPECT_FALSE(decompresser_brotli(flux.first(flux.size() / 2), 23).ok());
  const std::string dechets = "\xff\xfe\xfd\xfc pas du brotli";
  EXPECT_FALSE(decompresser_brotli({reinterpret_cast<const std::uint8_t*>(dechets.data()), dechets.size()}, 23).ok());
}

TEST(MagasinActifs, EntreeHorsLimitesRefusee) {
  const std::uint8_t donnees[4] = {1, 2, 3, 4};
  // Offset 2 plus compressed size 10 runs past the 4 bytes of data. `contenu` fails, and "/",
  // which would fall back to this /index.html entry, resolves to nothing.
  const EntreeActif table[] = {{"/index.html", 2, 10, 5}};
  const MagasinActifs magasin_test(table, donnees);
  EXPECT_FALSE(magasin_test.contenu(table[0]).ok());
  EXPECT_FALSE(magasin_test.resoudre("/").has_value());
}

}  // namespace
}  // namespace korvel::actifs
