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
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

constexpr const char* CODE_JUSTE = "482913";
constexpr const char* SECRET_INVITATION = "00112233445566778899aabbccddeeff";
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
                                    {"secret_hex", SECRET_INVITATION},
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

  /** A phone of the account logged in; its token names it in the helpers below. */
  std::string connexion(const std::string& identifiant) {
    const auto id = "c-" + identifiant;
    auto telephone = std::make_unique<test::Telephone>(port_);
    telephone->inscrire(*runtime_, identifiant);
    const auto r = telephone->connecter(
        {{"identifiant", identifiant}, {"pin_hash_hex", "p-" + id}, {"mot_de_passe_hash_hex", "m-" + id}});
    EXPECT_EQ(r.code, 200) << r.corps;
    auto jeton = telephone->jeton;
    telephones_[jeton] = std::move(telephone);
    return jeton;
  }

  /** `en_tetes`: If-None-Match lines, as the phone's browser would send them (joined by commas). */
  test::Reponse lire(const std::string& jeton, const std::string& en_tetes = {}) {
    std::string si_aucun;
    const std::string nom = "if-none-match: ";
    std::string minuscules = en_tetes;
    for (auto& c : minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto debut = minuscules.find(nom); debut != std::string::npos; debut = minuscules.find(nom, debut)) {
      debut += nom.size();
      const auto fin = en_tetes.find("\r\n", debut);
      si_aucun += (si_aucun.empty() ? "" : ", ") + en_tetes.substr(debut, fin - debut);
    }
    return telephones_.at(jeton)->requete_session("GET", "/api/wifi/snapshot", "", si_aucun);
  }

  test::Reponse lire_depuis(const std::string& jeton, std::uint64_t depuis) {
    return telephones_.at(jeton)->requete_session("GET", "/api/wifi/snapshot?depuis=" + std::to_string(depuis));
  }

  test::Reponse muter(const std::string& jeton, const json& corps) {
    return telephones_.at(jeton)->requete_session("POST", "/api/wifi/mutate", corps.dump());
  }

  test::Reponse deconnecter(const std::string& jeton) {
    return telephones_.at(jeton)->requete_session("POST", "/api/wifi/logout", "{}");
  }

  /** A join with the invitation link's secret, sealed with the device key derived from it. */
  test::Reponse rejoindre(const std::string& code, const char* source) {
    const auto appareil = en_hex(octets_aleatoires(16));
    const auto cle = cle_appareil(depuis_hex(SECRET_INVITATION).value(), code, appareil);
    return test::requete(port_, "POST", "/api/wifi/rejoindre?code=" + code + "&appareil=" + appareil,
                         sceller_aleatoire(cle_derivee(cle, libelles::rejoindre), contextes::rejoindre, "{}"),
                         "Content-Type: application/octet-stream\r\n", source);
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
  std::map<std::string, std::unique_ptr<test::Telephone>> telephones_;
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

// Salts are no longer asked for by identifier: only a device that joined gets a login challenge,
// with its account's salt sealed for it. A stranger naming device ids learns nothing, whatever
// the id, and waits as failed logins do.
TEST_F(Telephones, DefiSeulementPourUnAppareilConnu) {
  const auto defi = [&](const std::string& appareil, const char* source) {
    return test::requete(port_, "POST", "/api/wifi/defi?appareil=" + appareil, "", "", source);
  };
  test::Telephone connu(port_);
  connu.inscrire(*runtime_, "gest");
  const auto scelle = defi(connu.appareil(), "127.0.0.30");
  EXPECT_EQ(scelle.code, 200);
  EXPECT_TRUE(scelle.a_en_tete("Content-Type: application/octet-stream")) << scelle.tete;
  EXPECT_EQ(scelle.corps.find("s-c-gest"), std::string::npos);
  const auto inconnu = defi(en_hex(octets_aleatoires(16)), "127.0.0.31");
  EXPECT_EQ(inconnu.code, 401);
  EXPECT_EQ(inconnu.json().value("code", ""), "appareil_inconnu");
  EXPECT_EQ(defi("gest", "127.0.0.31").corps, inconnu.corps);

  const auto attente_connexion = [](int secondes) {
    return "Trop de tentatives de connexion : réessayez dans " + std::to_string(secondes) + " s.";
  };
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(defi(en_hex(octets_aleatoires(16)), "127.0.0.33").code, 401) << i;
  }
  const auto freine = defi(connu.appareil(), "127.0.0.33");
  EXPECT_EQ(freine.code, 403);
  EXPECT_EQ(freine.json().value("erreur", ""), attente_connexion(30));
  EXPECT_EQ(defi(connu.appareil(), "127.0.0.34").code, 200);  // another address is not held back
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
        ASSERT_EQ(
            muter(jeton, json::parse(R"({"op_uuid":"o1","type":"upsert","table":"biens","record":{"id":"b2"}})")).code,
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
  ASSERT_EQ(deconnecter(jeton).code, 200);
  for (const std::string& connues : {courante, std::string("*")}) {
    const auto refus = lire(jeton, "If-None-Match: " + connues + "\r\n");
    EXPECT_EQ(refus.code, 401) << connues;
    EXPECT_EQ(refus.json()["code"], "session_revoquee") << connues;
    EXPECT_EQ(etiquette(refus), "") << connues;
  }
  // Inside a channel, a request without the session's own token is refused before anything else.
  EXPECT_EQ(telephones_.at(jeton)->requete_session("GET", "/api/wifi/snapshot", "", "*", "").json()["code"],
            "message_refuse");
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
    ASSERT_EQ(deconnecter(jeton).code, 200);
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
