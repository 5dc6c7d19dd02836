/*
 * Tests the host's file handling. It covers name sanitising and base64 decoding; the
 * enregistrer_fichier_local, ouvrir_url_externe and preparer_impression commands, run through a
 * TableCommandes whose launcher only records its calls; EcritureFichier, which writes a file piece
 * by piece behind a temporary; and EnregistrementsEnCours, which answers the page's endpoint
 * requests with a status and a text. Each fixture points XDG_DOCUMENTS_DIR at a folder of its own
 * under the temporary directory, which TearDown removes. The last test runs the real opener,
 * chosen through VARIABLE_OUVREUR, as a recording script.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "commandes/commandes_natives.hpp"
#include "commandes/fichiers.hpp"

namespace korvel::fichiers {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string, which the opener test
// relies on while it polls.
std::string lire(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), {}};
}

TEST(AssainirNom, CaracteresEtNomsDangereux) {
  struct Cas {
    std::string_view nom;
    std::string_view attendu;
  };
  // Each name is checked with FICHIER_PAR_DEFAUT as the fallback. Names that contain "..", are
  // empty or hold only spaces give the fallback. Slashes and backslashes become underscores.
  // Leading and trailing dots and spaces are trimmed. Each non-ASCII byte becomes one underscore:
  // ç and ° are two bytes each in UTF-8.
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
  // The fallback depends on the kind of name: DOSSIER_PAR_DEFAUT turns ".." into KORVEL, while a
  // lone "/" becomes "_" rather than the fallback.
  EXPECT_EQ(assainir_nom("KORVEL Agence Immobiliere Pro", DOSSIER_PAR_DEFAUT), "KORVEL Agence Immobiliere Pro");
  EXPECT_EQ(assainir_nom("/", DOSSIER_PAR_DEFAUT), "_");
  EXPECT_EQ(assainir_nom("..", DOSSIER_PAR_DEFAUT), "KORVEL");
}

TEST(DecoderBase64, AlphabetStandardEspacesEtFin) {
  struct Cas {
    std::string_view texte;
    std::string_view attendu;
  };
  // Whitespace anywhere (space, tab, form feed, CR, LF) is skipped, padding is optional, decoding
  // stops at the first "=", and leftover bits that make no whole byte are dropped.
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
  // "*", "-" and "_" are all refused, so the URL-safe alphabet is not accepted; é is refused as a
  // non-ASCII byte.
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
    // The folder name includes the test's name, so no two tests share a folder; remove_all first
    // clears anything a crashed earlier run left behind.
    racine_ = std::filesystem::temp_directory_path() /
              ("korvel-fichiers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(racine_);
    std::filesystem::create_directories(racine_);
    ::setenv("XDG_DOCUMENTS_DIR", (racine_ / "Documents").c_str(), 1);
    // The launcher records the program and its arguments and reports success without starting
    // anything, so tests read lancements_ to see what would have been opened.
    contexte_.lanceur = [this](const std::string& programme, const std::vector<std::string>& arguments) {
      lancements_.emplace_back(programme, arguments);
      return Resultat<Rien>(Rien{});
    };
    // The table is built from contexte_ only after the launcher has been set, so its commands use
    // the recording one.
    table_ = std::make_unique<TableCommandes>(creer_table_commandes(contexte_));
  }
  void TearDown() override {
    ::unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(racine_);
  }

  // Builds the command's JSON arguments in the shape the page sends; ouvrirApres defaults to
  // false, so no launch is expected.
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

  // A second save under the same sanitised name replaces the first one's content.
  ASSERT_TRUE(enregistrer("rapport 01/12.csv", "c2Vjb25k").ok());
  EXPECT_EQ(lire(dossier / "rapport 01_12.csv"), "second");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier), {}), 1);
  // ouvrirApres was false for both saves, so nothing was launched.
  EXPECT_TRUE(lancements_.empty());
}

// Saved files are the user's alone, a 250-character name still saves, and a link planted in place
// of the application's folder is not followed.
TEST_F(EnregistrementFichier, FichiersPrivesNomsLongsEtLienRefuse) {
  const auto dossier = racine_ / "Documents" / "KORVEL Agence Immobiliere Pro";
  // 246 characters plus ".pdf" make 250, and the sanitised name must come back unchanged in the
  // returned path.
  const std::string long_nom = std::string(246, 'a') + ".pdf";
  const auto resultat = enregistrer(long_nom, "JVBERi0=");
  ASSERT_TRUE(resultat.ok()) << resultat.erreur();
  EXPECT_EQ(*resultat.valeur(), (dossier / long_nom).string());
  EXPECT_EQ(lire(dossier / long_nom), "%PDF-");
  const auto droits = [](const std::filesystem::path& chemin) {
    return std::filesystem::status(chemin).permissions() & std::filesystem::perms::all;
  };
  // The file must be 0600 and its folder 0700; masking with perms::all keeps any other bits out of
  // the comparison.
  EXPECT_EQ(droits(dossier / long_nom), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(droits(dossier), std::filesystem::perms::owner_all);

  const auto ailleurs = racine_ / "ailleurs";
  std::filesystem::create_directories(ailleurs);
  // The application folder is replaced by a symbolic link to a folder outside Documents; the save
  // must be refused and write nothing there, which is_empty checks.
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
  // Decoding fails before any folder is made: not even Documents exists afterwards.
  EXPECT_FALSE(std::filesystem::exists(racine_ / "Documents"));
}

TEST_F(EnregistrementFichier, OuvreApresSansAttendre) {
  // The name ".." falls back to document-korvel.pdf, and ouvrirApres asks for one xdg-open launch
  // whose only argument is the saved path.
  const auto resultat = enregistrer("..", "JVBERi0=", true);
  ASSERT_TRUE(resultat.ok());
  EXPECT_TRUE(resultat.valeur()->ends_with("/KORVEL Agence Immobiliere Pro/document-korvel.pdf"));
  ASSERT_EQ(lancements_.size(), 1U);
  EXPECT_EQ(lancements_[0].first, "xdg-open");
  EXPECT_EQ(lancements_[0].second, std::vector<std::string>{*resultat.valeur()});
}

TEST_F(EnregistrementFichier, DossierImpossibleSignale) {
  // A regular file at the Documents path makes folder creation fail; the error keeps the system's
  // message after a fixed prefix.
  std::ofstream(racine_ / "Documents") << "un fichier à la place du dossier";
  const auto resultat = enregistrer("a.csv", "YQ==");
  ASSERT_FALSE(resultat.ok());
  EXPECT_TRUE(resultat.erreur().starts_with("Création dossier impossible : ")) << resultat.erreur();
}

TEST_F(EnregistrementFichier, ArgumentsManquants) {
  // Only nomFichier is given; the error names dossierApp as missing and states the expected type.
  const auto resultat = table_->executer("enregistrer_fichier_local", {{"nomFichier", "a.pdf"}});
  ASSERT_FALSE(resultat.ok());
  EXPECT_EQ(resultat.erreur(),
            "Argument « dossierApp » manquant ou invalide pour la commande enregistrer_fichier_local : texte attendu.");
}

TEST_F(EnregistrementFichier, SeulsLesLiensWhatsAppSontOuverts) {
  // An accepted link returns no value and is passed to the launcher unchanged.
  const auto whatsapp = table_->executer("ouvrir_url_externe", {{"url", "https://wa.me/242061234567?text=Bonjour"}});
  ASSERT_TRUE(whatsapp.ok());
  EXPECT_FALSE(whatsapp.valeur().has_value());
  // The refused forms cover a wrong scheme or letter case, a missing path, look-alike hosts,
  // user-info and port forms, a leading space, control characters, whitespace that would make a
  // second link, and non-ASCII bytes; each must fail with the same refusal wording.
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
  // Across the whole loop, only the single accepted link reached the launcher.
  ASSERT_EQ(lancements_.size(), 1U);
  EXPECT_EQ(lancements_[0].second, std::vector<std::string>{"https://wa.me/242061234567?text=Bonjour"});
}

// The page announces the orientation of its next print; anything else is refused and changes nothing.
TEST_F(EnregistrementFichier, OrientationDeLImpressionAnnoncee) {
  // The command sets paysage on contexte_.impression, the context the table was built from.
  ASSERT_TRUE(table_->executer("preparer_impression", {{"orientation", "landscape"}}).ok());
  EXPECT_TRUE(contexte_.impression->paysage);
  // A French word, a number or a missing orientation each fail and leave the earlier landscape
  // setting in place.
  for (const auto& arguments :
       {nlohmann::json{{"orientation", "paysage"}}, nlohmann::json{{"orientation", 1}}, nlohmann::json::object()}) {
    EXPECT_FALSE(table_->executer("preparer_impression", arguments).ok()) << arguments;
    EXPECT_TRUE(contexte_.impression->paysage) << arguments;
  }
  // "portrait" is the other accepted value, and it clears paysage.
  ASSERT_TRUE(table_->executer("preparer_impression", {{"orientation", "portrait"}}).ok());
  EXPECT_FALSE(contexte_.impression->paysage);
}

// --- Writing a file a piece at a time --------------------------------------------------------

class EcriturePieces : public EnregistrementFichier {
 protected:
  std::filesystem::path dossier() const { return racine_ / "Documents" / "KORVEL Agence Immobiliere Pro"; }
  // Names are sorted, so comparisons do not depend on directory order.
  std::vector<std::string> contenu_dossier() const {
    std::vector<std::string> noms;
    for (const auto& entree : std::filesystem::directory_iterator(dossier())) noms.push_back(entree.path().filename());
    std::sort(noms.begin(), noms.end());
    return noms;
  }
};

// The file carries the user's name only once whole; until then only a private temporary exists.
TEST_F(EcriturePieces, FichierEntierSousSonNomSeulementALaFin) {
  // Documents is absent at first, so ouvrir itself must create the folders, with owner-only
  // rights.
  ASSERT_FALSE(std::filesystem::exists(racine_ / "Documents"));
  auto ouverte = EcritureFichier::ouvrir("KORVEL Agence Immobiliere Pro", "sauvegarde 01/12.json");
  ASSERT_TRUE(ouverte.ok()) << ouverte.erreur();
  auto ecriture = std::move(ouverte).valeur();
  EXPECT_EQ(std::filesystem::status(dossier()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  std::string attendu;
  for (int i = 0; i < 3; ++i) {
    // The pieces are 100000, 100001 and 100002 bytes of a, b and c; after each one the folder
    // holds only a .korvel-…tmp file, never the final name.
    const std::string morceau(std::size_t{100'000} + static_cast<std::size_t>(i), static_cast<char>('a' + i));
    ASSERT_TRUE(ecriture.ecrire(morceau).ok());
    attendu += morceau;
    const auto noms = contenu_dossier();
    ASSERT_EQ(noms.size(), 1U);
    EXPECT_TRUE(noms[0].starts_with(".korvel-") && noms[0].ends_with(".tmp")) << noms[0];
  }
  // taille counts every byte written so far: 300003 here.
  EXPECT_EQ(ecriture.taille(), attendu.size());
  // terminer puts the file under its sanitised name and returns the full path; afterwards the
  // temporary is gone.
  const auto chemin = ecriture.terminer();
  ASSERT_TRUE(chemin.ok()) << chemin.erreur();
  EXPECT_EQ(chemin.valeur(), (dossier() / "sauvegarde 01_12.json").string());
  EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"sauvegarde 01_12.json"});
  EXPECT_EQ(lire(chemin.valeur()), attendu);
}

// A save dropped unfinished, or whose write fails half-way (a file size limit here), leaves
// neither its temporary nor anything under the target's name, and an older file is kept whole.
TEST_F(EcriturePieces, EchecOuAbandonNeLaissentRien) {
  // A complete older file is saved first, so the test can check that a dropped or failed save
  // leaves it alone.
  ASSERT_TRUE(enregistrer("a.json", "YW5jaWVu").ok());  // "ancien"
  {
    // This EcritureFichier goes out of scope without terminer; its temporary, counted beside
    // a.json as 2 entries, must be gone after the block.
    auto ecriture = EcritureFichier::ouvrir("KORVEL Agence Immobiliere Pro", "a.json");
    ASSERT_TRUE(ecriture.ok());
    ASSERT_TRUE(ecriture.valeur().ecrire("nouveau").ok());
    EXPECT_EQ(contenu_dossier().size(), 2U);
  }
  EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"a.json"});

  auto ecriture = EcritureFichier::ouvrir("KORVEL Agence Immobiliere Pro", "a.json");
  ASSERT_TRUE(ecriture.ok());
  ASSERT_TRUE(ecriture.valeur().ecrire(std::string(4096, 'x')).ok());
  rlimit avant{};
  ::getrlimit(RLIMIT_FSIZE, &avant);
  // SIGXFSZ is ignored so that passing RLIMIT_FSIZE makes the write fail with an error instead of
  // ending the test process; the limit and the signal are both restored right after the write.
  const auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limite = avant;
  // The 4096 bytes already written plus 16384 more cross the 8192-byte soft limit part way through
  // the piece.
  limite.rlim_cur = 8192;
  ::setrlimit(RLIMIT_FSIZE, &limite);
  const auto echec = ecriture.valeur().ecrire(std::string(16384, 'y'));
  ::setrlimit(RLIMIT_FSIZE, &avant);
  std::signal(SIGXFSZ, signal_avant);
  ASSERT_FALSE(echec.ok());
  EXPECT_TRUE(echec.erreur().starts_with("Écriture fichier impossible : ")) << echec.erreur();
  EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"a.json"});
  // After a failed piece the save stays failed: later writes and terminer are refused, and the old
  // a.json keeps its content.
  EXPECT_FALSE(ecriture.valeur().ecrire("z").ok());
  EXPECT_FALSE(ecriture.valeur().terminer().ok());
  EXPECT_EQ(lire(dossier() / "a.json"), "ancien");
}

// A save's temporary names its program: the next save removes those of a program that ended in the
// middle of a write, and leaves the others (this program's own, a living one's, anything else).
TEST_F(EcriturePieces, TemporairesDUnProgrammeDisparuRetires) {
  ASSERT_TRUE(enregistrer("a.json", "YQ==").ok());
  // A child that exits at once and is reaped leaves a process id that no longer exists, which
  // stands for a writer that is gone.
  const pid_t disparu = ::fork();
  ASSERT_GE(disparu, 0);
  if (disparu == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(disparu, nullptr, 0), disparu);
  // Kept names: a temporary of this process, one of process 1 (alive), a .korvel- name with no
  // "<pid>-" part, and a gone process's name ending in .json rather than .tmp.
  const std::vector<std::string> gardes{".korvel-" + std::to_string(::getpid()) + "-7.tmp", ".korvel-1-7.tmp",
                                        ".korvel-notes.tmp", ".korvel-" + std::to_string(disparu) + "-7.json"};
  for (const auto& nom : gardes) std::ofstream(dossier() / nom) << "x";
  // Only this name has both the prefix of a gone writer's id and the .tmp ending, so only this
  // file is removed when the next save opens.
  std::ofstream(dossier() / (".korvel-" + std::to_string(disparu) + "-7.tmp")) << "reste d'un enregistrement";

  // Opening b.json runs the clean-up; terminer with nothing written leaves an empty b.json.
  auto ecriture = EcritureFichier::ouvrir("KORVEL Agence Immobiliere Pro", "b.json");
  ASSERT_TRUE(ecriture.ok()) << ecriture.erreur();
  ASSERT_TRUE(ecriture.valeur().terminer().ok());
  auto attendus = gardes;
  attendus.insert(attendus.end(), {"a.json", "b.json"});
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(contenu_dossier(), attendus);
}

// The same names and folder rules as the bridge command.
TEST_F(EcriturePieces, NomsAssainisEtDossierRefuse) {
  for (const auto& [nom, attendu] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{{"../../etc/passwd", "document-korvel.pdf"},
                                                                            {"Reçu N°1.pdf", "Re__u N__1.pdf"},
                                                                            {"", "document-korvel.pdf"}}) {
    // With the folder "..", the folder name falls back to KORVEL, and each file name is sanitised
    // as in the AssainirNom test.
    auto ecriture = EcritureFichier::ouvrir("..", nom);
    ASSERT_TRUE(ecriture.ok()) << nom;
    const auto chemin = ecriture.valeur().terminer();
    ASSERT_TRUE(chemin.ok());
    EXPECT_EQ(chemin.valeur(), (racine_ / "Documents" / "KORVEL" / attendu).string()) << nom;
  }
  std::filesystem::create_directories(racine_ / "ailleurs");
  // The symbolic link sits inside Documents but points outside it; ouvrir refuses it before
  // writing anything into the target.
  std::filesystem::create_directory_symlink(racine_ / "ailleurs", racine_ / "Documents" / "lien");
  const auto refuse = EcritureFichier::ouvrir("lien", "a.csv");
  ASSERT_FALSE(refuse.ok());
  EXPECT_EQ(refuse.erreur(), "Enregistrement refusé : le dossier « lien » sort du dossier Documents.");
  EXPECT_TRUE(std::filesystem::is_empty(racine_ / "ailleurs"));
}

// The window's endpoint, driven as the page drives it, with bodies read from memory.
class PointEnregistrement : public EcriturePieces {
 protected:
  // Returns a body reader that hands out at most 7000 bytes per call and fails with "connexion
  // coupée" once echec_apres bytes have been read. For example, 50000 bytes failing after 30000
  // read 7000 four times, then 2000, then fail. shared_ptr state keeps the position across copies
  // of the lambda.
  static LireCorps corps(std::string texte, std::size_t echec_apres = std::string::npos) {
    auto reste = std::make_shared<std::string>(std::move(texte));
    auto lus = std::make_shared<std::size_t>(0);
    return [reste, lus, echec_apres](char* tampon, std::size_t taille) -> Resultat<std::size_t> {
      if (*lus >= echec_apres) return Erreur{"connexion coupée"};
      const auto n = std::min({taille, reste->size(), echec_apres - *lus, std::size_t{7000}});
      std::copy_n(reste->data(), n, tampon);
      reste->erase(0, n);
      *lus += n;
      return n;
    };
  }
  // A POST to the bare endpoint path opens a save from the query's dossier, nom and ouvrir values;
  // the body is empty.
  ReponseEnregistrement ouvrir(EnregistrementsEnCours& envois, std::string_view requete) {
    return envois.traiter("POST", CHEMIN_ENREGISTREMENT, requete, corps(""));
  }
  // A piece goes to the endpoint path followed by "/" and the save's id, with position, fin or
  // abandon in the query.
  ReponseEnregistrement piece(EnregistrementsEnCours& envois, const std::string& id, std::string_view requete,
                              std::string texte, std::size_t echec_apres = std::string::npos) {
    return envois.traiter("POST", std::string(CHEMIN_ENREGISTREMENT) + "/" + id, requete,
                          corps(std::move(texte), echec_apres));
  }
  void SetUp() override {
    EcriturePieces::SetUp();
    // Built with the fixture's recording launcher, so a save opened with ouvrir=1 shows up in
    // lancements_.
    envois_ = std::make_unique<EnregistrementsEnCours>(contexte_.lanceur);
  }
  std::unique_ptr<EnregistrementsEnCours> envois_;
};

TEST_F(PointEnregistrement, PiecesSuccessivesPuisCheminEtOuverture) {
  // Query values are percent-encoded: %20 is a space, and %2F a slash that sanitising turns into
  // "_".
  const auto id = ouvrir(*envois_, "dossier=KORVEL%20Agence%20Immobiliere%20Pro&nom=caisse%2F2025.csv&ouvrir=1");
  ASSERT_EQ(id.statut, 200) << id.texte;
  // On success the response text is the save's id, 64 characters long, which later requests put in
  // their path.
  EXPECT_EQ(id.texte.size(), 64U);
  const std::string premier(20'000, 'a');
  const std::string second = "fin;é\n";
  // position must equal the number of bytes already received: 0 at first, then 20000 after the
  // first piece.
  ASSERT_EQ(piece(*envois_, id.texte, "position=0", premier).statut, 200);
  EXPECT_TRUE(lancements_.empty());
  // fin=1 finishes the save: the response text is the final path, and only now is the opener
  // started.
  const auto fin = piece(*envois_, id.texte, "position=20000&fin=1", second);
  ASSERT_EQ(fin.statut, 200) << fin.texte;
  EXPECT_EQ(fin.texte, (dossier() / "caisse_2025.csv").string());
  EXPECT_EQ(lire(fin.texte), premier + second);
  EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"caisse_2025.csv"});
  ASSERT_EQ(lancements_.size(), 1U);
  EXPECT_EQ(lancements_[0].second, std::vector<std::string>{fin.texte});
  // The save is over: its id leads nowhere any more.
  EXPECT_EQ(piece(*envois_, id.texte, "position=20006&fin=1", "").statut, 404);

  // An empty file is one empty piece, and nothing is opened unless asked.
  const auto vide = ouvrir(*envois_, "dossier=KORVEL%20Agence%20Immobiliere%20Pro&nom=vide.csv");
  // A single empty piece at position 0 with fin=1 makes an empty file; without ouvrir the launch
  // count stays at 1.
  const auto chemin = piece(*envois_, vide.texte, "position=0&fin=1", "");
  ASSERT_EQ(chemin.statut, 200);
  EXPECT_EQ(lire(chemin.texte), "");
  EXPECT_EQ(lancements_.size(), 1U);
}

// Every failure answers a French sentence and drops the save with its temporary; the old file
// under the same name is untouched.
TEST_F(PointEnregistrement, EchecsRefusesSansFichier) {
  // An older s.json is saved first, so every case can check that it survives whole.
  ASSERT_TRUE(enregistrer("s.json", "YW5jaWVu").ok());  // "ancien"
  const std::string requete = "dossier=KORVEL%20Agence%20Immobiliere%20Pro&nom=s.json";
  struct Cas {
    std::string_view nom;
    std::function<ReponseEnregistrement(const std::string& id)> action;
    int statut;
    std::string_view texte;
  };
  // In "corps coupé", position 5 matches the 5 bytes of "debut", so the failure comes from the
  // body alone, after 30000 of its 50000 bytes; the 500 text ends with the reader's message.
  const Cas cas[] = {
      {"corps coupé",
       [&](const std::string& id) { return piece(*envois_, id, "position=5&fin=1", std::string(50'000, 'x'), 30'000); },
       500, "Réception du fichier impossible : connexion coupée"},
      {"position sautée", [&](const std::string& id) { return piece(*envois_, id, "position=9&fin=1", "x"); }, 409,
       "Enregistrement interrompu : les morceaux du fichier ne se suivent pas."},
      {"position absente", [&](const std::string& id) { return piece(*envois_, id, "fin=1", "x"); }, 409,
       "Enregistrement interrompu : les morceaux du fichier ne se suivent pas."},
      {"autre méthode",
       [&](const std::string& id) {
         return envois_->traiter("GET", std::string(CHEMIN_ENREGISTREMENT) + "/" + id, "position=0&fin=1", corps("x"));
       },
       405, "Enregistrement refusé : seule la méthode POST est acceptée."},
      {"id inconnu", [&](const std::string&) { return piece(*envois_, std::string(64, '0'), "position=0&fin=1", "x"); },
       404, "Enregistrement introuvable : il a été abandonné ou est déjà terminé."},
      {"chemin plus long", [&](const std::string& id) { return piece(*envois_, id + "/x", "position=0&fin=1", "x"); },
       404, "Enregistrement introuvable : il a été abandonné ou est déjà terminé."},
      {"abandon", [&](const std::string& id) { return piece(*envois_, id, "abandon=1", ""); }, 200, ""},
  };
  // Each case opens a new save and sends "debut" at position 0, so before the action the folder
  // holds s.json and one temporary.
  for (const auto& c : cas) {
    const auto id = ouvrir(*envois_, requete);
    ASSERT_EQ(id.statut, 200) << c.nom;
    ASSERT_EQ(piece(*envois_, id.texte, "position=0", "debut").statut, 200) << c.nom;
    const auto reponse = c.action(id.texte);
    EXPECT_EQ(reponse.statut, c.statut) << c.nom;
    EXPECT_EQ(reponse.texte, c.texte) << c.nom;
    // A wrong method, an unknown id or a longer path never reach the save, so it goes on with its
    // temporary and is then abandoned here; in the other cases the failure or the abandon has
    // already dropped it.
    if (c.statut == 405 || c.nom == "id inconnu" || c.nom == "chemin plus long") {
      EXPECT_EQ(contenu_dossier().size(), 2U) << c.nom;  // the save itself goes on
      ASSERT_TRUE(piece(*envois_, id.texte, "abandon=1", "").statut == 200);
    } else {
      // Dropped: a later piece finds nothing.
      EXPECT_EQ(piece(*envois_, id.texte, "position=5&fin=1", "").statut, 404) << c.nom;
    }
    // Whichever way a case ends, only s.json remains, with its old content.
    EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"s.json"}) << c.nom;
    EXPECT_EQ(lire(dossier() / "s.json"), "ancien") << c.nom;
  }
  // Opening a save also accepts POST alone.
  EXPECT_EQ(envois_->traiter("PUT", CHEMIN_ENREGISTREMENT, requete, corps("")).statut, 405);
  EXPECT_EQ(contenu_dossier(), std::vector<std::string>{"s.json"});

  std::filesystem::remove_all(dossier());
  std::filesystem::create_directories(racine_ / "ailleurs");
  // With the application folder replaced by a symbolic link to a folder outside Documents, even
  // opening a save fails, with status 500 and the folder message.
  std::filesystem::create_directory_symlink(racine_ / "ailleurs", dossier());
  const auto refuse = ouvrir(*envois_, requete);
  EXPECT_EQ(refuse.statut, 500);
  EXPECT_EQ(refuse.texte,
            "Enregistrement refusé : le dossier « KORVEL Agence Immobiliere Pro » sort du dossier Documents.");
}

// One piece at a time per save; a save abandoned while its piece is written is not renamed into
// place; saves the page left behind go when another one opens, and all of them with the window.
TEST_F(PointEnregistrement, UnePieceALaFoisAbandonsEtSauvegardesDelaissees) {
  const std::string requete = "dossier=KORVEL%20Agence%20Immobiliere%20Pro&nom=b.bin";
  const auto id = ouvrir(*envois_, requete).texte;
  ReponseEnregistrement pendant;
  auto lecteur = corps(std::string(10'000, 'b'));
  // While this piece's body is being read, the reader sends a second piece for the same save and
  // then abandons the save; once pendant holds the 409 answer, the check no longer passes, so this
  // happens only once.
  const auto reponse = envois_->traiter("POST", std::string(CHEMIN_ENREGISTREMENT) + "/" + id, "position=0&fin=1",
                                        [&](char* tampon, std::size_t taille) {
                                          if (pendant.statut == 200) {
                                            pendant = piece(*envois_, id, "position=0", "c");
                                            (void)piece(*envois_, id, "abandon=1", "");
                                          }
                                          return lecteur(tampon, taille);
                                        });
  EXPECT_EQ(pendant.statut, 409);
  EXPECT_EQ(pendant.texte, "Enregistrement refusé : le morceau précédent du fichier est encore en cours d'écriture.");
  // The abandon made while the piece was being written wins: the piece ends with 404, and no file
  // at all, not even a temporary, is left.
  EXPECT_EQ(reponse.statut, 404);
  EXPECT_TRUE(contenu_dossier().empty());

  // A zero delay means any save with no piece under way counts as left behind, so opening another
  // save drops it.
  envois_ = std::make_unique<EnregistrementsEnCours>(contexte_.lanceur, std::chrono::seconds(0));
  const auto delaisse = ouvrir(*envois_, requete).texte;
  ASSERT_EQ(piece(*envois_, delaisse, "position=0", "x").statut, 200);
  const auto suivant = ouvrir(*envois_, requete).texte;
  // The single file in the folder and the 404 just below show that the left-behind save was
  // dropped when suivant opened.
  EXPECT_EQ(contenu_dossier().size(), 1U);
  EXPECT_EQ(piece(*envois_, delaisse, "position=1", "y").statut, 404);
  ASSERT_EQ(piece(*envois_, suivant, "position=0", "z").statut, 200);
  // abandonner_tout drops every save still open, with its temporary, and later pieces for those
  // saves find nothing.
  envois_->abandonner_tout();
  EXPECT_TRUE(contenu_dossier().empty());
  EXPECT_EQ(piece(*envois_, suivant, "position=1&fin=1", "").statut, 404);
}

// The real opener path: a replacement program records its arguments, which must arrive intact
// (no shell in between), and a refused link starts nothing.
TEST(OuvreurReel, ArgumentsIntactsEtRefusSansLancement) {
  // This test has its own folder and a default-built ContexteHote whose launcher is not replaced,
  // so VARIABLE_OUVREUR chooses the program that is started.
  const auto dossier = std::filesystem::temp_directory_path() / "korvel-ouvreur";
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  const auto script = dossier / "ouvreur.sh";
  const auto trace = dossier / "trace";
  // The script appends each argument it receives to the trace file, one per line, so one intact
  // argument reads as the link plus a single newline.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << trace.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv(VARIABLE_OUVREUR, script.c_str(), 1);

  ContexteHote contexte;
  const auto table = creer_table_commandes(contexte);
  // The link holds ";", "${IFS}", "|" and "$(…)", which a shell would run; passed as a single argv
  // entry they stay plain text, so no file named pirate may appear.
  const std::string lien = "https://wa.me/242?text=a;touch${IFS}" + (dossier / "pirate").string() + "|$(id)";
  ASSERT_TRUE(table.executer("ouvrir_url_externe", {{"url", lien}}).ok());
  ASSERT_FALSE(table.executer("ouvrir_url_externe", {{"url", "https://exemple.test/$(touch x)"}}).ok());
  // The opener is not waited for, so the trace is polled for up to 2 seconds (100 × 20 ms); the
  // extra 100 ms then gives any further write time to land before the check.
  for (int essai = 0; essai < 100 && lire(trace).empty(); ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(lire(trace), lien + "\n");
  EXPECT_FALSE(std::filesystem::exists(dossier / "pirate"));

  ::setenv(VARIABLE_OUVREUR, (dossier / "absent").c_str(), 1);
  // With VARIABLE_OUVREUR naming a program that does not exist, starting it fails, and the error
  // carries the system's message after its fixed prefix.
  const auto echec = table.executer("ouvrir_url_externe", {{"url", "https://wa.me/242"}});
  ASSERT_FALSE(echec.ok());
  EXPECT_TRUE(echec.erreur().starts_with("Ouverture externe impossible : ")) << echec.erreur();
  ::unsetenv(VARIABLE_OUVREUR);
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvel::fichiers
