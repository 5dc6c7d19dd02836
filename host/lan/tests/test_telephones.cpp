// What the phones on the Wi-Fi meet, over real sockets on loopback: joins that guess codes are held
// back, an unchanged snapshot is answered 304 without a body, and ended sessions are forgotten in
// memory and in the state file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "lan/fichier_etat.hpp"
#include "lan/runtime_lan.hpp"
#include "outils_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

constexpr const char* CODE_JUSTE = "482913";
constexpr const char* PAQUET = "com.korvel.agence_immobiliere";

json compte_test(const std::string& id, const std::string& identifiant, const std::string& role) {
  return {{"id", id},
          {"identifiant", identifiant},
          {"nom_complet", "Nom " + identifiant},
          {"role", role},
          {"actif", true},
          {"sel_hex", "s-" + id},
          {"pin_hash_hex", "p-" + id},
          {"mot_de_passe_hash_hex", "m-" + id}};
}

json snapshot_base() {
  return {
      {"identifiant_paquet", PAQUET},
      {"comptes", json::array({compte_test("c-gest", "gest", "gestionnaire"), compte_test("c-op", "op", "operateur")})},
      {"invitations", json::array({{{"code", CODE_JUSTE},
                                    {"statut", "active"},
                                    {"expire_le_ms", std::int64_t{1765584000000} + DUREE_SESSION_MS},
                                    {"collaborateur_id", "c-op"}}})},
      {"tables", {{"biens", json::array({{{"id", "b1"}, {"version_enregistrement", 1}}})}}}};
}

// One step of a scenario of joins: the clock moves, then one address sends one code.
struct Essai {
  std::int64_t apres_ms;
  const char* source;
  std::string code;
  int statut;
  std::string erreur;  // "" for a success
};

const std::string INTROUVABLE = "Code d'invitation introuvable sur l'appareil maître.";

std::string attente(int secondes) { return "Trop de tentatives : réessayez dans " + std::to_string(secondes) + " s."; }

class Telephones : public ::testing::Test {
 protected:
  void SetUp() override { demarrer(); }

  void demarrer(const json& snapshot = snapshot_base()) {
    runtime_.reset();
    runtime_ = std::make_unique<RuntimeLan>(OptionsRuntime{[this] { return maintenant_.load(); }, {}, "127.0.0.1"});
    const auto statut = runtime_->demarrer(port_libre(), snapshot.dump(), nullptr);
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    port_ = statut.valeur().port;
  }

  static std::uint16_t port_libre() {
    auto ecoute = posix::ecouter_tcp("127.0.0.1", 0);
    return posix::port_local(ecoute.valeur()).valeur();
  }

  std::string connexion(const std::string& identifiant) {
    const auto id = "c-" + identifiant;
    const json corps = {
        {"identifiant", identifiant}, {"pin_hash_hex", "p-" + id}, {"mot_de_passe_hash_hex", "m-" + id}};
    return test::requete(port_, "POST", "/api/wifi/login", corps.dump()).json().value("token", "");
  }

  test::Reponse lire(const std::string& jeton, const std::string& en_tetes = {}) {
    return test::requete(port_, "GET", "/api/wifi/snapshot", "", "Authorization: Bearer " + jeton + "\r\n" + en_tetes);
  }

  test::Reponse lire_depuis(const std::string& jeton, std::uint64_t depuis) {
    return test::requete(port_, "GET", "/api/wifi/snapshot?depuis=" + std::to_string(depuis), "",
                         "Authorization: Bearer " + jeton + "\r\n");
  }

  test::Reponse muter(const std::string& jeton, const json& corps) {
    return test::requete(port_, "POST", "/api/wifi/mutate", corps.dump(), "Authorization: Bearer " + jeton + "\r\n");
  }

  test::Reponse sel(const std::string& identifiant, const char* source) {
    return test::requete(port_, "GET", "/api/wifi/salt?identifiant=" + identifiant, "", "", source);
  }

  test::Reponse rejoindre(const std::string& code, const char* source) {
    return test::requete(port_, "POST", "/api/wifi/rejoindre", json({{"code", code}}).dump(), "", source);
  }

  void jouer(const std::vector<Essai>& essais) {
    for (std::size_t i = 0; i < essais.size(); ++i) {
      const auto& e = essais[i];
      maintenant_ += e.apres_ms;
      const auto reponse = rejoindre(e.code, e.source);
      EXPECT_EQ(reponse.code, e.statut) << "essai " << i << " " << reponse.corps;
      const auto corps = reponse.json();
      EXPECT_EQ(corps.value("erreur", ""), e.erreur) << "essai " << i;
      if (e.statut == 403) {
        EXPECT_EQ(corps.value("code", ""), "trop_de_tentatives") << "essai " << i;
      }
    }
  }

  /** Sessions kept in the state file; SIZE_MAX when it cannot be read. */
  [[nodiscard]] std::size_t sessions_du_fichier() const {
    const auto lu = lire_fichier_etat(fichier_etat());
    return lu ? lu->sessions.size() : SIZE_MAX;
  }

  [[nodiscard]] std::string statut_invitation() { return runtime_->copie_etat().invitations[0].value("statut", ""); }

  [[nodiscard]] std::filesystem::path fichier_etat() const {
    return dossier_.chemin() / "KORVEL" / PAQUET / "wifi_state.json";
  }

  test::DossierDonnees dossier_;
  std::atomic<std::int64_t> maintenant_{1765584000000};
  std::unique_ptr<RuntimeLan> runtime_;
  std::uint16_t port_ = 0;
};

std::string etiquette(const test::Reponse& reponse) {
  static const std::regex motif("\r\nETag: (\"[^\"\r\n]*\")\r\n", std::regex::icase);
  std::smatch trouve;
  return std::regex_search(reponse.tete, trouve, motif) ? trouve[1].str() : std::string();
}

TEST_F(Telephones, RejoindreFreineParAdresse) {
  std::vector<Essai> essais(static_cast<std::size_t>(ECHECS_AVANT_BLOCAGE));
  for (std::size_t i = 0; i < essais.size(); ++i) {
    essais[i] = {0, "127.0.0.2", "00000" + std::to_string(i), 404, INTROUVABLE};
  }
  jouer(essais);
  // Held back, the right code is refused like any other, without being looked at.
  jouer({{1000, "127.0.0.2", CODE_JUSTE, 403, attente(29)}});
  EXPECT_EQ(statut_invitation(), "active");
  jouer({
      {0, "127.0.0.3", "111111", 404, INTROUVABLE},     // another address is not held back
      {28500, "127.0.0.2", "222222", 403, attente(1)},  // the wait is rounded up
      {500, "127.0.0.2", CODE_JUSTE, 200, ""},          // over: the right code passes
      {0, "127.0.0.2", "333333", 404, INTROUVABLE},     // and the count starts again
      {0, "127.0.0.4", "400000", 404, INTROUVABLE},
      {0, "127.0.0.4", "400001", 404, INTROUVABLE},
      {0, "127.0.0.4", "400002", 404, INTROUVABLE},
      {0, "127.0.0.4", "400003", 404, INTROUVABLE},
      {0, "127.0.0.4", "400004", 404, INTROUVABLE},
      {BLOCAGE_INITIAL_MS, "127.0.0.4", "400005", 404, INTROUVABLE},  // one more try after the wait…
      {0, "127.0.0.4", CODE_JUSTE, 403, attente(60)},                 // …doubles the next one
  });
  EXPECT_EQ(statut_invitation(), "reservee");
}

// Many addresses failing together never keep a right code out (35 wrong codes from 7 addresses
// once locked every invitation): past 30 failures a minute, each failing address waits from its
// first failure, while a right code from any address that is not waiting still joins.
TEST_F(Telephones, RejoindreSousPressionLeBonCodePasse) {
  static const std::vector<std::string> adresses = {"127.0.0.10", "127.0.0.11", "127.0.0.12",
                                                    "127.0.0.13", "127.0.0.14", "127.0.0.15"};
  std::vector<Essai> essais;
  essais.reserve(ECHECS_REJOINDRE_PAR_FENETRE);
  for (const auto& adresse : adresses) {
    for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
      essais.push_back({100, adresse.c_str(), "9" + std::to_string(essais.size()), 404, INTROUVABLE});
    }
  }
  ASSERT_EQ(essais.size(), ECHECS_REJOINDRE_PAR_FENETRE);
  jouer(essais);
  jouer({
      {100, "127.0.0.16", "700000", 403, attente(30)},  // a first failure now waits at once…
      {0, "127.0.0.16", CODE_JUSTE, 403, attente(30)},  // …and the address is held back, right code or not
      {100, "127.0.0.17", "700001", 403, attente(30)},
      {100, "127.0.0.18", "111111", 403, attente(30)},
      {1000, "127.0.0.20", CODE_JUSTE, 200, ""},                       // another address joins
      {BLOCAGE_INITIAL_MS, "127.0.0.16", "700002", 403, attente(60)},  // guessing goes on doubling
      {0, "127.0.0.16", CODE_JUSTE, 403, attente(60)},
  });
  EXPECT_EQ(statut_invitation(), "reservee");
  // Once the minute holds fewer failures, a wrong code is told as such again.
  jouer({{FENETRE_REJOINDRE_MS, "127.0.0.21", "800000", 404, INTROUVABLE}});
}

// A phone holding a revision of an earlier process asks for the changes since it: the restarted
// process cannot vouch for that number (the state file raised its revision back to it, over other
// content), so the phone gets the whole snapshot and sees the owner's deletion.
TEST_F(Telephones, DepuisDAvantUnRedemarrageRecoitTout) {
  const auto jeton = connexion("gest");
  const auto premiere = lire(jeton);
  ASSERT_EQ(premiere.code, 200);
  auto fiches_proprietaire = json::array();
  for (int i = 2; i <= 6; ++i) {
    const auto id = "b" + std::to_string(i);
    fiches_proprietaire.push_back({{"id", id}, {"version_enregistrement", 1}});
    ASSERT_EQ(
        muter(jeton, {{"op_uuid", "o" + id}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", id}}}}).code,
        200);
  }
  const auto avant = lire_depuis(jeton, premiere.json()["revision"].get<std::uint64_t>());
  ASSERT_EQ(avant.code, 200);
  ASSERT_TRUE(avant.json().contains("depuis"));
  const auto tenue = avant.json()["revision"].get<std::uint64_t>();

  // The owner pulled the phone's records and deleted b1; the host restarts with that.
  auto snapshot = snapshot_base();
  snapshot["tables"]["biens"] = fiches_proprietaire;
  demarrer(snapshot);
  ASSERT_GE(runtime_->statut().revision, tenue);

  const auto apres = lire_depuis(jeton, tenue);
  ASSERT_EQ(apres.code, 200);
  const auto corps = apres.json();
  EXPECT_FALSE(corps.contains("depuis")) << apres.corps;
  std::vector<std::string> ids;
  for (const auto& fiche : corps["tables"]["biens"]) ids.push_back(fiche.value("id", ""));
  EXPECT_EQ(ids, (std::vector<std::string>{"b2", "b3", "b4", "b5", "b6"}));

  // From a revision this process served, the changes alone again.
  const auto ensuite = lire_depuis(jeton, corps["revision"].get<std::uint64_t>());
  ASSERT_EQ(ensuite.code, 200);
  EXPECT_EQ(ensuite.json().value("depuis", std::uint64_t{0}), corps["revision"].get<std::uint64_t>());
}

// A record from a phone is bounded as the shared file says: nested one level deeper or one byte
// larger than allowed, it is refused with its code; at the bounds it is stored.
TEST_F(Telephones, EnregistrementBorneALEntree) {
  const auto jeton = connexion("gest");
  const auto imbrique = [](std::size_t niveaux, bool tableaux) {
    json valeur = 1;
    for (std::size_t i = 1; i < niveaux; ++i) valeur = tableaux ? json::array({valeur}) : json({{"n", valeur}});
    return json({{"id", "p"}, {"n", valeur}});
  };
  const auto de_taille = [](std::size_t octets) {
    json record = {{"id", "t"}, {"texte", ""}};
    record["texte"] = std::string(octets - record.dump().size(), 'e');
    return record;
  };
  const std::string trop_profond =
      "Enregistrement trop imbriqué (" + std::to_string(PROFONDEUR_ENREGISTREMENT_MAX) + " niveaux au plus).";
  const std::string trop_grand =
      "Enregistrement trop volumineux (" + std::to_string(TAILLE_ENREGISTREMENT_MAX / 1024) + " Kio au plus).";
  struct Cas {
    std::string nom;
    json record;
    int statut;
    std::string code;
    std::string erreur;
  };
  const std::vector<Cas> cas = {
      {"objets à la limite", imbrique(PROFONDEUR_ENREGISTREMENT_MAX, false), 200, "", ""},
      {"tableaux à la limite", imbrique(PROFONDEUR_ENREGISTREMENT_MAX, true), 200, "", ""},
      {"objets au-delà", imbrique(PROFONDEUR_ENREGISTREMENT_MAX + 1, false), 400, "enregistrement_trop_imbrique",
       trop_profond},
      {"tableaux au-delà", imbrique(PROFONDEUR_ENREGISTREMENT_MAX + 1, true), 400, "enregistrement_trop_imbrique",
       trop_profond},
      {"taille à la limite", de_taille(TAILLE_ENREGISTREMENT_MAX), 200, "", ""},
      {"un octet de trop", de_taille(TAILLE_ENREGISTREMENT_MAX + 1), 413, "enregistrement_trop_volumineux", trop_grand},
      {"un million d'objets vides", json({{"id", "v"}, {"v", json::array()}}), 413, "enregistrement_trop_volumineux",
       trop_grand},
  };
  int numero = 0;
  for (auto c : cas) {
    if (c.nom == "un million d'objets vides") {
      for (int i = 0; i < 1000000; ++i) c.record["v"].push_back(json::object());
    }
    const json corps = {{"op_uuid", "limite-" + std::to_string(++numero)},
                        {"type", "upsert"},
                        {"table", "biens"},
                        {"record", c.record}};
    const auto reponse = muter(jeton, corps);
    EXPECT_EQ(reponse.code, c.statut) << c.nom << "\n" << reponse.corps.substr(0, 200);
    if (c.statut == 200) continue;
    EXPECT_EQ(reponse.json().value("code", ""), c.code) << c.nom;
    EXPECT_EQ(reponse.json().value("erreur", ""), c.erreur) << c.nom;
  }
  // Only the records within the bounds reached the owner's queue.
  EXPECT_EQ(runtime_->tirer().mutations.size(), 3U);
}

// An identifier without an account gets a salt as an account would: the same shape and the same
// answer about a first access, stable per identifier (across restarts too), so the salt no longer
// tells which accounts exist. Salts are asked for under the login's throttle.
TEST_F(Telephones, SelIndistinctEtFreine) {
  auto snapshot = snapshot_base();
  snapshot["comptes"][0]["sel_hex"] = "0123456789abcdef0123456789abcdef";
  demarrer(snapshot);
  const std::regex forme("[0-9a-f]{32}");
  const auto connu = sel("gest", "127.0.0.30");
  const auto inconnu = sel("personne", "127.0.0.31");
  ASSERT_EQ(connu.code, 200);
  ASSERT_EQ(inconnu.code, 200) << inconnu.corps;
  const auto sans_sel = [](json corps) {
    corps.erase("sel_hex");
    return corps;
  };
  EXPECT_EQ(sans_sel(inconnu.json()), sans_sel(connu.json()));
  EXPECT_EQ(inconnu.corps.size(), connu.corps.size());
  const auto sel_inconnu = inconnu.json()["sel_hex"].get<std::string>();
  EXPECT_TRUE(std::regex_match(sel_inconnu, forme)) << sel_inconnu;
  // The same identifier, however written, always gets the same salt; another one another salt.
  EXPECT_EQ(sel("%20PERSONNE%20", "127.0.0.32").json()["sel_hex"], sel_inconnu);
  EXPECT_NE(sel("quelquun", "127.0.0.32").json()["sel_hex"], sel_inconnu);
  demarrer(snapshot);
  EXPECT_EQ(sel("personne", "127.0.0.31").json()["sel_hex"], sel_inconnu);
  EXPECT_EQ(sel("gest", "127.0.0.31").json()["sel_hex"], connu.json()["sel_hex"]);

  // Throttled like the login: every request counts for its address until a login succeeds there.
  const auto attente_connexion = [](int secondes) {
    return "Trop de tentatives de connexion : réessayez dans " + std::to_string(secondes) + " s.";
  };
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(sel(i % 2 == 0 ? "gest" : "personne-" + std::to_string(i), "127.0.0.33").code, 200) << i;
  }
  for (const std::string identifiant : {"gest", "personne"}) {
    const auto freine = sel(identifiant, "127.0.0.33");
    EXPECT_EQ(freine.code, 403) << identifiant;
    EXPECT_EQ(freine.json().value("code", ""), "trop_de_tentatives") << identifiant;
    EXPECT_EQ(freine.json().value("erreur", ""), attente_connexion(30)) << identifiant;
  }
  EXPECT_EQ(sel("personne", "127.0.0.34").code, 200);  // another address is not held back
  maintenant_ += BLOCAGE_INITIAL_MS;
  EXPECT_EQ(sel("gest", "127.0.0.33").code, 200);
  EXPECT_EQ(sel("gest", "127.0.0.33").json().value("erreur", ""), attente_connexion(60));

  // Logins naming no account count for the address too, so listing identifiers waits as well.
  const json inconnue = {{"identifiant", "personne"}, {"pin_hash_hex", "x"}};
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(test::requete(port_, "POST", "/api/wifi/login", inconnue.dump(), "", "127.0.0.35").code, 401) << i;
  }
  const auto connexion_freinee = test::requete(port_, "POST", "/api/wifi/login", inconnue.dump(), "", "127.0.0.35");
  EXPECT_EQ(connexion_freinee.code, 403);
  EXPECT_EQ(connexion_freinee.json().value("erreur", ""), attente_connexion(30));
  EXPECT_EQ(sel("gest", "127.0.0.35").json().value("erreur", ""), attente_connexion(30));
}

// A phone that holds the current snapshot gets a 304 without a body; the session is checked first.
TEST_F(Telephones, SnapshotInchangeEn304) {
  const auto jeton = connexion("gest");
  const auto premiere = lire(jeton);
  ASSERT_EQ(premiere.code, 200);
  const auto tag = etiquette(premiere);
  const auto revision = premiere.json()["revision"].get<std::uint64_t>();
  EXPECT_TRUE(std::regex_match(tag, std::regex(R"("[0-9]+-[0-9a-f]{16}")"))) << tag;
  EXPECT_TRUE(tag.starts_with("\"" + std::to_string(revision) + "-")) << tag;

  struct Cas {
    std::string en_tetes;
    int statut;
  };
  const Cas cas[] = {
      {"If-None-Match: " + tag + "\r\n", 304},
      {"If-None-Match: W/" + tag + "\r\n", 304},
      {"If-None-Match: \"autre\", " + tag + "\r\n", 304},
      {"If-None-Match: *\r\n", 304},
      {"If-None-Match: \"autre\"\r\nIf-None-Match: " + tag + "\r\n", 304},
      {"if-none-match: " + tag + "\r\n", 304},
      {"", 200},
      {"If-None-Match: \"autre\"\r\n", 200},
      {"If-None-Match: W/\"autre\", \"1-0000000000000000\"\r\n", 200},
      {"If-None-Match: " + tag.substr(1, tag.size() - 2) + "\r\n", 200},
      {"If-Match: " + tag + "\r\n", 200},
  };
  for (const auto& c : cas) {
    const auto reponse = lire(jeton, c.en_tetes);
    EXPECT_EQ(reponse.code, c.statut) << c.en_tetes;
    EXPECT_EQ(etiquette(reponse), tag) << c.en_tetes;
    if (c.statut == 304) {
      EXPECT_EQ(reponse.tete.find("Content-Length"), std::string::npos) << c.en_tetes;
      EXPECT_EQ(reponse.tete.find("Content-Type"), std::string::npos) << c.en_tetes;
      EXPECT_TRUE(reponse.a_en_tete("Cache-Control: no-store")) << c.en_tetes;
      EXPECT_EQ(reponse.corps, "") << c.en_tetes;
    } else {
      EXPECT_EQ(reponse.json()["revision"], revision) << c.en_tetes;
    }
  }
  // Nothing new is exposed across origins: the phone's page is served by this same server.
  EXPECT_EQ(premiere.tete.find("Access-Control"), std::string::npos);

  // Another account sees another account view: the tag differs at the same revision.
  const auto autre = lire(connexion("op"), "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(autre.code, 200);
  EXPECT_NE(etiquette(autre), tag);

  // Each change of what is published gives a new tag: the owner's publication, then a
  // collaborator's accepted change.
  const std::vector<std::function<void()>> changements = {
      [&] { ASSERT_TRUE(runtime_->maj_snapshot(snapshot_base().dump()).ok()); },
      [&] {
        ASSERT_EQ(test::requete(port_, "POST", "/api/wifi/mutate",
                                R"({"op_uuid":"o1","type":"upsert","table":"biens","record":{"id":"b2"}})",
                                "Authorization: Bearer " + jeton + "\r\n")
                      .code,
                  200);
      },
  };
  auto courante = tag;
  for (const auto& changer : changements) {
    changer();
    const auto apres = lire(jeton, "If-None-Match: " + courante + "\r\n");
    EXPECT_EQ(apres.code, 200);
    EXPECT_NE(etiquette(apres), courante);
    EXPECT_GT(apres.json()["revision"].get<std::uint64_t>(), revision);
    courante = etiquette(apres);
    EXPECT_EQ(lire(jeton, "If-None-Match: " + courante + "\r\n").code, 304);
  }

  // A restart keeps the revision and the session, yet the tags of the earlier process never match:
  // it may have shown other content under that revision.
  const auto revision_avant = runtime_->statut().revision;
  demarrer();
  ASSERT_EQ(runtime_->statut().revision, revision_avant);
  const auto relu = lire(jeton, "If-None-Match: " + courante + "\r\n");
  EXPECT_EQ(relu.code, 200);
  EXPECT_TRUE(etiquette(relu).starts_with("\"" + std::to_string(revision_avant) + "-"));
  EXPECT_NE(etiquette(relu), courante);
  courante = etiquette(relu);

  // A revoked phone gets its refusal, never a 304.
  ASSERT_EQ(test::requete(port_, "POST", "/api/wifi/logout", "", "Authorization: Bearer " + jeton + "\r\n").code, 200);
  for (const std::string& connues : {courante, std::string("*")}) {
    const auto refus = lire(jeton, "If-None-Match: " + connues + "\r\n");
    EXPECT_EQ(refus.code, 401) << connues;
    EXPECT_EQ(refus.json()["code"], "session_revoquee") << connues;
    EXPECT_EQ(etiquette(refus), "") << connues;
  }
  EXPECT_EQ(test::requete(port_, "GET", "/api/wifi/snapshot", "", "If-None-Match: *\r\n").json()["code"],
            "jeton_manquant");
}

// A session revoked long enough ago is forgotten by whatever looks at the sessions next, in memory
// and in the state file; until then its holder still reads why it ended.
TEST_F(Telephones, SessionsTermineesOubliees) {
  struct Cas {
    std::string nom;
    std::int64_t apres_ms;
    std::function<void()> toucher;
    bool oubliee;
  };
  const std::vector<Cas> cas = {
      {"requête d'un téléphone", CONSERVATION_SESSION_MS + 1,
       [&] { (void)test::requete(port_, "GET", "/api/wifi/info"); }, true},
      {"tirage du principal", CONSERVATION_SESSION_MS + 1, [&] { (void)runtime_->tirer(); }, true},
      {"statut", CONSERVATION_SESSION_MS + 1, [&] { (void)runtime_->statut(); }, true},
      {"révocation", CONSERVATION_SESSION_MS + 1, [&] { runtime_->revoquer("inconnu"); }, true},
      {"redémarrage", CONSERVATION_SESSION_MS + 1, [&] { demarrer(); }, true},
      {"pas encore", CONSERVATION_SESSION_MS, [&] { (void)runtime_->tirer(); }, false},
  };
  for (const auto& c : cas) {
    runtime_.reset();
    std::filesystem::remove(fichier_etat());
    demarrer();
    const auto jeton = connexion("gest");
    ASSERT_EQ(test::requete(port_, "POST", "/api/wifi/logout", "", "Authorization: Bearer " + jeton + "\r\n").code,
              200);
    runtime_->attendre_fichier_etat();
    ASSERT_EQ(sessions_du_fichier(), 1U) << c.nom;

    maintenant_ += c.apres_ms;
    ASSERT_EQ(runtime_->copie_etat().sessions.size(), 1U) << c.nom;  // nothing is forgotten unseen
    c.toucher();
    runtime_->attendre_fichier_etat();
    const std::size_t attendues = c.oubliee ? 0 : 1;
    EXPECT_EQ(runtime_->copie_etat().sessions.size(), attendues) << c.nom;
    EXPECT_EQ(sessions_du_fichier(), attendues) << c.nom;
    if (!c.oubliee) {
      EXPECT_EQ(lire(jeton).json()["code"], "session_revoquee") << c.nom;
    }
  }
}

}  // namespace
}  // namespace korvel::lan
