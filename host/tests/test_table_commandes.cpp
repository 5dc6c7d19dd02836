#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "commandes/commandes_natives.hpp"
#include "commandes/pont.hpp"

namespace korvel {
namespace {

class TableNative : public ::testing::Test {
 protected:
  ContexteHote contexte;
  TableCommandes table = creer_table_commandes(contexte);
};

TEST_F(TableNative, EtatInitialDuServeurWifi) {
  const auto resultat = table.executer("etat_serveur_wifi", nlohmann::json::object());
  ASSERT_TRUE(resultat.ok()) << resultat.erreur();
  const auto statut = nlohmann::json::parse(resultat.valeur().value());
  EXPECT_EQ(
      statut,
      nlohmann::json::parse(
          R"({"actif":false,"ip":"127.0.0.1","port":47820,"url_base":"","sessions":[],"revision":0,"publication":""})"));
  // No arguments at all is the same as an empty object.
  EXPECT_TRUE(table.executer("etat_serveur_wifi", nullptr).ok());
}

TEST_F(TableNative, CommandeInconnueEtArgumentsMalformes) {
  const auto inconnue = table.executer("formater_disque", nlohmann::json::object());
  ASSERT_FALSE(inconnue.ok());
  EXPECT_EQ(inconnue.erreur(), "Commande native inconnue : « formater_disque ».");

  for (const auto& arguments : {nlohmann::json::array(), nlohmann::json("texte"), nlohmann::json(3)}) {
    const auto resultat = table.executer("etat_serveur_wifi", arguments);
    ASSERT_FALSE(resultat.ok());
    EXPECT_EQ(resultat.erreur(), "Arguments invalides pour la commande etat_serveur_wifi : un objet JSON est attendu.");
  }
}

TEST(TableCommandes, ErreursDesGestionnairesEtArgumentsTypes) {
  TableCommandes table;
  table.enregistrer("lance", [](const Arguments&) -> ResultatCommande { throw std::runtime_error("boum"); });
  table.enregistrer("port", [](const Arguments& a) -> ResultatCommande {
    const auto port = a.port("port");
    if (!port) return Erreur{port.erreur()};
    return ReponseCommande(std::to_string(port.valeur()));
  });
  EXPECT_THROW(table.enregistrer("port", [](const Arguments&) -> ResultatCommande { return ReponseCommande(); }),
               std::logic_error);

  EXPECT_EQ(table.executer("lance", {}).erreur(), "Échec de la commande lance : boum");
  EXPECT_EQ(table.executer("port", {{"port", 47820}}).valeur(), "47820");
  for (const auto& arguments : {nlohmann::json::object(), nlohmann::json{{"port", -1}}, nlohmann::json{{"port", 65536}},
                                nlohmann::json{{"port", "47820"}}, nlohmann::json{{"port", 1.5}}}) {
    EXPECT_EQ(table.executer("port", arguments).erreur(),
              "Argument « port » manquant ou invalide pour la commande port : entier de 0 à 65535 attendu.")
        << arguments;
  }
}

constexpr std::string_view CLE = "cle-de-test";

/** The window's main loop as the tests run it: tasks handed over by other threads, run on demand. */
class BouclePrincipale {
 public:
  [[nodiscard]] RepartiteurPont::VersFilPrincipal poster() {
    return [this](std::function<void()> tache) {
      const std::lock_guard verrou(mutex_);
      fils_.push_back(std::this_thread::get_id());
      taches_.push_back(std::move(tache));
    };
  }

  /** Runs what was handed over, every 10 ms, until `fini` holds or 10 s passed. */
  void executer_jusqua(const std::function<bool()>& fini) {
    for (int i = 0; i < 1000 && !fini(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::deque<std::function<void()>> pretes;
      {
        const std::lock_guard verrou(mutex_);
        pretes.swap(taches_);
      }
      for (auto& tache : pretes) tache();
    }
  }

  /** The threads that handed each task over. */
  [[nodiscard]] std::vector<std::thread::id> fils() {
    const std::lock_guard verrou(mutex_);
    return fils_;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> taches_;
  std::vector<std::thread::id> fils_;
};

std::string message(std::string_view commande, std::string_view cle = CLE) {
  return nlohmann::json({{"commande", commande}, {"arguments", nlohmann::json::object()}, {"cle", cle}}).dump();
}

TEST_F(TableNative, MessagesDuPont) {
  const auto ok = traiter_message_pont(table, message("etat_serveur_wifi"), CLE);
  ASSERT_TRUE(ok.ok());
  EXPECT_NE(ok.valeur()->find("\"actif\":false"), std::string::npos);

  for (const std::string_view brut : {"", "{", "[]", R"({"arguments":{}})", R"({"commande":42})"}) {
    const auto resultat = traiter_message_pont(table, brut, CLE);
    ASSERT_FALSE(resultat.ok()) << brut;
    EXPECT_EQ(resultat.erreur(), "Message invalide pour le pont natif : le nom de la commande manque.");
  }
  EXPECT_EQ(traiter_message_pont(table, message("inconnue"), CLE).erreur(), "Commande native inconnue : « inconnue ».");
}

// A frame that did not get the bridge script (another frame, a data: or blob: page) posts to the
// message handler without the process's key: refused before any command runs.
TEST_F(TableNative, MessagesSansLaCleDuPontRefuses) {
  const std::string sans_cle = R"({"commande":"etat_serveur_wifi","arguments":{}})";
  for (const auto& brut : {sans_cle, message("etat_serveur_wifi", "autre"), message("etat_serveur_wifi", "")}) {
    const auto resultat = traiter_message_pont(table, brut, CLE);
    ASSERT_FALSE(resultat.ok()) << brut;
    EXPECT_EQ(resultat.erreur(), "Commande native refusée hors de l'application.");
  }
  EXPECT_FALSE(traiter_message_pont(table, message("etat_serveur_wifi", ""), "").ok());
  EXPECT_EQ(nouvelle_cle_pont().size(), 64U);
  EXPECT_NE(nouvelle_cle_pont(), nouvelle_cle_pont());
  const auto script = script_pont_natif("0123abcd");
  EXPECT_NE(script.find("const cle = '0123abcd';"), std::string::npos);
}

TEST(Navigation, SeulesLApplicationEtLaPageVide) {
  const std::pair<std::string_view, bool> cas[] = {
      {"korvel://app/", true},
      {"korvel://app/index.html#/biens", true},
      {"korvel://app", true},
      {"about:blank", true},
      {"korvel://application/", false},
      {"korvel://app.autre/", false},
      {"about:srcdoc", false},
      {"data:text/html,<script>1</script>", false},
      {"blob:korvel://app/1234", false},
      {"https://wa.me/22500000000", false},
      {"http://127.0.0.1:47820/", false},
  };
  for (const auto& [uri, permise] : cas) EXPECT_EQ(navigation_permise(uri), permise) << uri;
}

// The window's dispatcher: while an API request holds the LAN server's state, a LAN command from
// the page does not keep the main thread waiting; it answers later, in order, from the bridge's
// own thread, and commands that do not use the LAN state still answer at once.
TEST_F(TableNative, CommandeLanDiffereeQuandLEtatEstOccupe) {
  BouclePrincipale boucle;
  RepartiteurPont pont(table, contexte.lan, std::string(CLE), boucle.poster());

  // Free state: answered at once, on this thread.
  std::vector<std::string> reponses;
  pont.traiter(message("etat_serveur_wifi"),
               [&](const ResultatCommande& r) { reponses.push_back(r.valeur().value_or("")); });
  ASSERT_EQ(reponses.size(), 1U);

  std::promise<void> liberer;
  std::promise<void> tenu;
  std::thread requete([&] {
    (void)contexte.lan->traiter_api([&](lan::EtatPartage&, std::int64_t) {
      tenu.set_value();
      liberer.get_future().wait();
      return lan::ReponseApi{200, nlohmann::json::object(), false};
    });
  });
  tenu.get_future().wait();

  const auto debut = std::chrono::steady_clock::now();
  pont.traiter(message("tirer_mutations_wifi"),
               [&](const ResultatCommande& r) { reponses.push_back("tirer:" + r.valeur().value_or("")); });
  pont.traiter(message("etat_serveur_wifi"),
               [&](const ResultatCommande& r) { reponses.push_back("etat:" + r.valeur().value_or("")); });
  bool impression = false;
  pont.traiter(R"({"commande":"preparer_impression","arguments":{"orientation":"landscape"},"cle":"cle-de-test"})",
               [&](const ResultatCommande& r) { impression = r.ok(); });
  const auto attente = std::chrono::steady_clock::now() - debut;
  // The bound is ATTENTE_PONT_MAX for the first command; the rest only queue. A wide margin
  // keeps a loaded machine from failing this: without the dispatcher it would wait until freed.
  EXPECT_LT(attente, std::chrono::seconds(2));
  EXPECT_TRUE(impression);
  EXPECT_EQ(reponses.size(), 1U);

  liberer.set_value();
  requete.join();
  boucle.executer_jusqua([&] { return reponses.size() >= 3; });
  ASSERT_EQ(reponses.size(), 3U);
  EXPECT_TRUE(reponses[1].starts_with("tirer:{\"comptes_maj\":null")) << reponses[1];
  EXPECT_TRUE(reponses[2].starts_with("etat:{\"actif\":false")) << reponses[2];

  // A message from elsewhere is refused by the dispatcher too.
  std::string refus;
  pont.traiter(message("etat_serveur_wifi", "faux"), [&](const ResultatCommande& r) { refus = r.erreur(); });
  EXPECT_EQ(refus, "Commande native refusée hors de l'application.");
}

// The pull answers with every change collaborators made since the previous one, up to megabytes
// to write: it is never written on the window's main thread, even with the LAN state free, and the
// commands after it keep their order behind it.
TEST_F(TableNative, TirageEcritHorsDuFilPrincipal) {
  const auto fil_principal = std::this_thread::get_id();
  BouclePrincipale boucle;
  RepartiteurPont pont(table, contexte.lan, std::string(CLE), boucle.poster());
  contexte.lan->modifier_etat([](lan::EtatPartage& etat) {
    for (int i = 0; i < 4; ++i) {
      const nlohmann::json fiche = {{"id", "f" + std::to_string(i)}, {"notes", std::string(200000, 'n')}};
      etat.file_modifications.push_back({"o" + std::to_string(i), "upsert", "biens", fiche, {}, "op"});
    }
  });
  std::vector<std::string> reponses;
  pont.traiter(message("tirer_mutations_wifi"),
               [&](const ResultatCommande& r) { reponses.push_back(r.valeur().value_or("")); });
  pont.traiter(message("etat_serveur_wifi"),
               [&](const ResultatCommande& r) { reponses.push_back("etat:" + r.valeur().value_or("")); });
  EXPECT_TRUE(reponses.empty());
  boucle.executer_jusqua([&] { return reponses.size() >= 2; });
  ASSERT_EQ(reponses.size(), 2U);
  EXPECT_EQ(nlohmann::json::parse(reponses[0])["mutations"].size(), 4U);
  EXPECT_TRUE(reponses[1].starts_with("etat:{\"actif\":false")) << reponses[1];
  const auto fils = boucle.fils();
  ASSERT_EQ(fils.size(), 2U);
  for (const auto& fil : fils) EXPECT_NE(fil, fil_principal);
}

// A large snapshot is neither parsed nor applied on the window's main thread, even with the LAN
// state free: it answers later from the bridge's thread. Its key is still checked there.
TEST_F(TableNative, GrosInstantaneTraiteHorsDuFilPrincipal) {
  BouclePrincipale boucle;
  RepartiteurPont pont(table, contexte.lan, std::string(CLE), boucle.poster());
  nlohmann::json fiches = nlohmann::json::array();
  for (int i = 0; i < 5000; ++i) {
    fiches.push_back({{"id", "f" + std::to_string(i)}, {"nom_complet", std::string(40, 'x')}});
  }
  const auto snapshot = nlohmann::json({{"tables", {{"clients_immo", fiches}}}}).dump();
  // The page writes the command's name first, as the bridge script does.
  const auto gros = [&](std::string_view cle) {
    return R"({"commande":"maj_snapshot_wifi","arguments":{"snapshotJson":)" + nlohmann::json(snapshot).dump() +
           R"(},"cle":")" + std::string(cle) + R"("})";
  };
  ASSERT_GT(gros(CLE).size(), 64U * 1024U);
  std::vector<std::string> reponses;
  pont.traiter(gros(CLE), [&](const ResultatCommande& r) { reponses.push_back(r.ok() ? *r.valeur() : r.erreur()); });
  pont.traiter(gros("faux"), [&](const ResultatCommande& r) { reponses.push_back(r.ok() ? *r.valeur() : r.erreur()); });
  EXPECT_TRUE(reponses.empty());
  boucle.executer_jusqua([&] { return reponses.size() >= 2; });
  ASSERT_EQ(reponses.size(), 2U);
  EXPECT_TRUE(reponses[0].starts_with(R"({"ok":true,"publication":)")) << reponses[0];
  EXPECT_EQ(reponses[1], "Commande native refusée hors de l'application.");
  EXPECT_EQ(contexte.lan->copie_etat().tables.at("clients_immo").size(), 5000U);
}

}  // namespace
}  // namespace korvel
