#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "commandes/commandes_natives.hpp"
#include "commandes/fichiers.hpp"

namespace korvel::fichiers {
namespace {

std::string lire(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), {}};
}

TEST(AssainirNom, CaracteresEtNomsDangereux) {
  struct Cas {
    std::string_view nom;
    std::string_view attendu;
  };
  for (const Cas& cas : {
           Cas{"rapport 01/12.csv", "rapport 01_12.csv"},
           Cas{"..", "document-korvel.pdf"},
           Cas{"....", "document-korvel.pdf"},
           Cas{"", "document-korvel.pdf"},
           Cas{"   ", "document-korvel.pdf"},
           Cas{"../../etc/passwd", "document-korvel.pdf"},
           Cas{"/etc/passwd", "_etc_passwd"},
           Cas{"a..b.pdf", "document-korvel.pdf"},
           Cas{"  .cache.pdf. ", "cache.pdf"},
           Cas{"C:\\Windows\\x.pdf", "C__Windows_x.pdf"},
           Cas{"Reçu N°1.pdf", "Re__u N__1.pdf"},
           Cas{"fiche-DOS_001.pdf", "fiche-DOS_001.pdf"},
       }) {
    EXPECT_EQ(assainir_nom(cas.nom, FICHIER_PAR_DEFAUT), cas.attendu) << cas.nom;
  }
  EXPECT_EQ(assainir_nom("KORVEL Agence Immobiliere Pro", DOSSIER_PAR_DEFAUT), "KORVEL Agence Immobiliere Pro");
  EXPECT_EQ(assainir_nom("/", DOSSIER_PAR_DEFAUT), "_");
  EXPECT_EQ(assainir_nom("..", DOSSIER_PAR_DEFAUT), "KORVEL");
}

TEST(DecoderBase64, AlphabetStandardEspacesEtFin) {
  struct Cas {
    std::string_view texte;
    std::string_view attendu;
  };
  for (const Cas& cas : {
           Cas{"S09SVkVM", "KORVEL"},
           Cas{"S09S\nVkVM\r\n", "KORVEL"},
           Cas{" S0 9S\tVk\fVM ", "KORVEL"},
           Cas{"YQ==", "a"},
           Cas{"YWI=", "ab"},
           Cas{"YQ", "a"},           // leftover bits dropped
           Cas{"YQ==*ignoré", "a"},  // stops at the first "="
           Cas{"+/8=", "\xfb\xff"},
           Cas{"", ""},
       }) {
    const auto resultat = decoder_base64(cas.texte);
    ASSERT_TRUE(resultat.ok()) << cas.texte;
    EXPECT_EQ(resultat.valeur(), cas.attendu) << cas.texte;
  }
  for (const std::string_view invalide : {"S09S*VkVM", "S09S-VkVM", "S09S_VkVM", "é"}) {
    const auto resultat = decoder_base64(invalide);
    ASSERT_FALSE(resultat.ok()) << invalide;
    EXPECT_EQ(resultat.erreur(), "Caractère base64 invalide");
  }
}

// Saving through the command table, into a Documents folder of the test's own.
class EnregistrementFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    racine_ = std::filesystem::temp_directory_path() /
              ("korvel-fichiers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(racine_);
    std::filesystem::create_directories(racine_);
    ::setenv("XDG_DOCUMENTS_DIR", (racine_ / "Documents").c_str(), 1);
    contexte_.lanceur = [this](const std::string& programme, const std::vector<std::string>& arguments) {
      lancements_.emplace_back(programme, arguments);
      return Resultat<Rien>(Rien{});
    };
    table_ = std::make_unique<TableCommandes>(creer_table_commandes(contexte_));
  }
  void TearDown() override {
    ::unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(racine_);
  }

  ResultatCommande enregistrer(std::string_view nom, std::string_view base64, bool ouvrir = false) {
    return table_->executer("enregistrer_fichier_local", {{"dossierApp", "KORVEL Agence Immobiliere Pro"},
                                                          {"nomFichier", nom},
                                                          {"contenuBase64", base64},
                                                          {"ouvrirApres", ouvrir}});
  }

  std::filesystem::path racine_;
  ContexteHote contexte_;
  std::unique_ptr<TableCommandes> table_;
  std::vector<std::pair<std::string, std::vector<std::string>>> lancements_;
};

TEST_F(EnregistrementFichier, EcritDansLeSousDossierEtRemplace) {
  const auto dossier = racine_ / "Documents" / "KORVEL Agence Immobiliere Pro";
  const auto premier = enregistrer("rapport 01/12.csv", "cHJlbWllcg==");
  ASSERT_TRUE(premier.ok()) << premier.erreur();
  EXPECT_EQ(*premier.valeur(), (dossier / "rapport 01_12.csv").string());
  EXPECT_EQ(lire(dossier / "rapport 01_12.csv"), "premier");

  ASSERT_TRUE(enregistrer("rapport 01/12.csv", "c2Vjb25k").ok());
  EXPECT_EQ(lire(dossier / "rapport 01_12.csv"), "second");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier), {}), 1);
  EXPECT_TRUE(lancements_.empty());
}

// Saved files are the user's alone, a 250-character name still saves, and a link planted in place
// of the application's folder is not followed.
TEST_F(EnregistrementFichier, FichiersPrivesNomsLongsEtLienRefuse) {
  const auto dossier = racine_ / "Documents" / "KORVEL Agence Immobiliere Pro";
  const std::string long_nom = std::string(246, 'a') + ".pdf";
  const auto resultat = enregistrer(long_nom, "JVBERi0=");
  ASSERT_TRUE(resultat.ok()) << resultat.erreur();
  EXPECT_EQ(*resultat.valeur(), (dossier / long_nom).string());
  EXPECT_EQ(lire(dossier / long_nom), "%PDF-");
  const auto droits = [](const std::filesystem::path& chemin) {
    return std::filesystem::status(chemin).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(droits(dossier / long_nom), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(droits(dossier), std::filesystem::perms::owner_all);

  const auto ailleurs = racine_ / "ailleurs";
  std::filesystem::create_directories(ailleurs);
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directory_symlink(ailleurs, dossier);
  const auto refuse = enregistrer("a.csv", "YQ==");
  ASSERT_FALSE(refuse.ok());
  EXPECT_EQ(refuse.erreur(),
            "Enregistrement refusé : le dossier « KORVEL Agence Immobiliere Pro » sort du dossier Documents.");
  EXPECT_TRUE(std::filesystem::is_empty(ailleurs));
}

TEST_F(EnregistrementFichier, Base64InvalideNEcritRien) {
  const auto resultat = enregistrer("a.pdf", "JVBERi0*");
  ASSERT_FALSE(resultat.ok());
  EXPECT_EQ(resultat.erreur(), "Caractère base64 invalide");
  EXPECT_FALSE(std::filesystem::exists(racine_ / "Documents"));
}

TEST_F(EnregistrementFichier, OuvreApresSansAttendre) {
  const auto resultat = enregistrer("..", "JVBERi0=", true);
  ASSERT_TRUE(resultat.ok());
  EXPECT_TRUE(resultat.valeur()->ends_with("/KORVEL Agence Immobiliere Pro/document-korvel.pdf"));
  ASSERT_EQ(lancements_.size(), 1U);
  EXPECT_EQ(lancements_[0].first, "xdg-open");
  EXPECT_EQ(lancements_[0].second, std::vector<std::string>{*resultat.valeur()});
}

TEST_F(EnregistrementFichier, DossierImpossibleSignale) {
  std::ofstream(racine_ / "Documents") << "un fichier à la place du dossier";
  const auto resultat = enregistrer("a.csv", "YQ==");
  ASSERT_FALSE(resultat.ok());
  EXPECT_TRUE(resultat.erreur().starts_with("Création dossier impossible : ")) << resultat.erreur();
}

TEST_F(EnregistrementFichier, ArgumentsManquants) {
  const auto resultat = table_->executer("enregistrer_fichier_local", {{"nomFichier", "a.pdf"}});
  ASSERT_FALSE(resultat.ok());
  EXPECT_EQ(resultat.erreur(),
            "Argument « dossierApp » manquant ou invalide pour la commande enregistrer_fichier_local : texte attendu.");
}

TEST_F(EnregistrementFichier, SeulsLesLiensWhatsAppSontOuverts) {
  const auto whatsapp = table_->executer("ouvrir_url_externe", {{"url", "https://wa.me/242061234567?text=Bonjour"}});
  ASSERT_TRUE(whatsapp.ok());
  EXPECT_FALSE(whatsapp.valeur().has_value());
  for (const std::string_view refuse :
       {"http://wa.me/242", "https://wa.me", "https://wa.me.exemple.test/", "file:///etc/passwd",
        "https://exemple.test", " https://wa.me/242", "javascript:alert(1)", "https://wa.me/242\nhttps://exemple.test/",
        "https://wa.me/242 https://exemple.test/", "https://wa.me/242\thttps://exemple.test/", "https://wa.me/242\r",
        "https://wa.me/\x01", "https://wa.me/242\x7F", "https://wa.me/Bonjour\xC3\xA9", "https://wa.me@exemple.test/",
        "https://wa.me:443/242", "https://wa.me\\@exemple.test/", "HTTPS://wa.me/242", "https://WA.ME/242"}) {
    const auto resultat = table_->executer("ouvrir_url_externe", {{"url", refuse}});
    ASSERT_FALSE(resultat.ok()) << refuse;
    EXPECT_NE(resultat.erreur().find("seul un lien WhatsApp"), std::string::npos);
  }
  ASSERT_EQ(lancements_.size(), 1U);
  EXPECT_EQ(lancements_[0].second, std::vector<std::string>{"https://wa.me/242061234567?text=Bonjour"});
}

// The page announces the orientation of its next print; anything else is refused and changes nothing.
TEST_F(EnregistrementFichier, OrientationDeLImpressionAnnoncee) {
  ASSERT_TRUE(table_->executer("preparer_impression", {{"orientation", "landscape"}}).ok());
  EXPECT_TRUE(contexte_.impression->paysage);
  for (const auto& arguments :
       {nlohmann::json{{"orientation", "paysage"}}, nlohmann::json{{"orientation", 1}}, nlohmann::json::object()}) {
    EXPECT_FALSE(table_->executer("preparer_impression", arguments).ok()) << arguments;
    EXPECT_TRUE(contexte_.impression->paysage) << arguments;
  }
  ASSERT_TRUE(table_->executer("preparer_impression", {{"orientation", "portrait"}}).ok());
  EXPECT_FALSE(contexte_.impression->paysage);
}

// The real opener path: a replacement program records its arguments, which must arrive intact
// (no shell in between), and a refused link starts nothing.
TEST(OuvreurReel, ArgumentsIntactsEtRefusSansLancement) {
  const auto dossier = std::filesystem::temp_directory_path() / "korvel-ouvreur";
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  const auto script = dossier / "ouvreur.sh";
  const auto trace = dossier / "trace";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << trace.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv(VARIABLE_OUVREUR, script.c_str(), 1);

  ContexteHote contexte;
  const auto table = creer_table_commandes(contexte);
  const std::string lien = "https://wa.me/242?text=a;touch${IFS}" + (dossier / "pirate").string() + "|$(id)";
  ASSERT_TRUE(table.executer("ouvrir_url_externe", {{"url", lien}}).ok());
  ASSERT_FALSE(table.executer("ouvrir_url_externe", {{"url", "https://exemple.test/$(touch x)"}}).ok());
  for (int essai = 0; essai < 100 && lire(trace).empty(); ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(lire(trace), lien + "\n");
  EXPECT_FALSE(std::filesystem::exists(dossier / "pirate"));

  ::setenv(VARIABLE_OUVREUR, (dossier / "absent").c_str(), 1);
  const auto echec = table.executer("ouvrir_url_externe", {{"url", "https://wa.me/242"}});
  ASSERT_FALSE(echec.ok());
  EXPECT_TRUE(echec.erreur().starts_with("Ouverture externe impossible : ")) << echec.erreur();
  ::unsetenv(VARIABLE_OUVREUR);
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvel::fichiers
