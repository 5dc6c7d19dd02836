#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "lan/codes_refus.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/noms_communs.hpp"
#include "lan/runtime_lan.hpp"
#include "lan/serveur_http.hpp"
#include "outils_test.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;
using Horloge = std::chrono::steady_clock;

json snapshot_base() {
  return {{"identifiant_paquet", "com.korvel.agence_immobiliere"},
          {"comptes", json::array({{{"id", "c1"},
                                    {"identifiant", "awa"},
                                    {"nom_complet", "Awa"},
                                    {"role", "gestionnaire"},
                                    {"actif", true},
                                    {"sel_hex", "00"},
                                    {"pin_hash_hex", "p"},
                                    {"mot_de_passe_hash_hex", "m"}}})},
          {"tables", {{"biens", json::array()}}}};
}

const std::string CONNEXION = R"({"identifiant":"awa","pin_hash_hex":"p","mot_de_passe_hash_hex":"m"})";

// A real LAN server on loopback, on a port the system chooses.
class ServeurLan : public ::testing::Test {
 protected:
  void SetUp() override { demarrer(); }

  void demarrer(std::uint16_t port_demande = 0) {
    runtime_ = std::make_unique<RuntimeLan>(OptionsRuntime{[this] { return maintenant_.load(); }, {}, "127.0.0.1"});
    // The fixture asks for a free port so parallel runs never meet; port 0 would mean 47820.
    const auto statut = runtime_->demarrer(port_demande == 0 ? port_libre() : port_demande, snapshot_base().dump(),
                                           &actifs::magasin_integre());
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    port_ = statut.valeur().port;
  }

  static std::uint16_t port_libre() {
    auto ecoute = posix::ecouter_tcp("127.0.0.1", 0);
    return posix::port_local(ecoute.valeur()).valeur();
  }

  /** A phone of `identifiant` logged in with `clair`; its token names it in `par_canal`. */
  std::string connexion(const std::string& identifiant = "awa", json clair = json::parse(CONNEXION)) {
    auto telephone = std::make_unique<test::Telephone>(port_);
    telephone->inscrire(*runtime_, identifiant);
    const auto r = telephone->connecter(std::move(clair));
    if (r.code != 200) return r.json().value("code", "") + ":" + r.json().value("erreur", "");
    auto jeton = telephone->jeton;
    telephones_[jeton] = std::move(telephone);
    return jeton;
  }

  /** A session request through the channel of the phone holding `jeton`. */
  test::Reponse par_canal(const std::string& jeton, const std::string& methode, const std::string& cible,
                          const std::string& corps = {}, const std::string& si_aucun = {}) {
    return telephones_.at(jeton)->requete_session(methode, cible, corps, si_aucun);
  }

  test::DossierDonnees dossier_;
  std::atomic<std::int64_t> maintenant_{1765584000000};
  std::unique_ptr<RuntimeLan> runtime_;
  std::uint16_t port_ = 0;
  std::map<std::string, std::unique_ptr<test::Telephone>> telephones_;
};

TEST_F(ServeurLan, TableDeRoutage) {
  const auto page = actifs::magasin_integre().resoudre("index.html")->octets;
  struct Cas {
    std::string methode;
    std::string cible;
    int code;
    std::string type;
    std::string corps;  // "page" for the marked page, "page brute" for the unmarked one
  };
  const Cas cas[] = {
      {"OPTIONS", "/api/wifi/mutate", 204, "text/plain", ""},
      {"GET", "/api/wifi/login", 200, "text/html; charset=utf-8", "page"},
      {"GET", "/", 200, "text/html; charset=utf-8", "page"},
      {"GET", "/rejoindre-equipe?invite=123456", 200, "text/html; charset=utf-8", "page"},
      {"GET", "/rejoindre-equipe/suite", 200, "text/html; charset=utf-8", "page"},
      {"GET", "/tableau-de-bord", 200, "text/html; charset=utf-8", "page"},
      {"PUT", "/", 405, "text/plain", "Method Not Allowed"},
      {"POST", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
      {"DELETE", "/api/wifi/mutate", 405, "text/plain", "Method Not Allowed"},
      // The desktop window's file endpoint belongs to its own scheme, never to this server.
      {"POST", "/_enregistrement?dossier=KORVEL&nom=a.json", 405, "text/plain", "Method Not Allowed"},
      {"POST", "/_enregistrement/0123?position=0&fin=1", 405, "text/plain", "Method Not Allowed"},
      {"GET", "/assets/../x.js", 404, "text/plain", "Not Found"},
      {"GET", "/assets/%2e%2e/x.js", 404, "text/plain", "Not Found"},
      {"GET", "/manquant.png", 200, "image/png", "page brute"},
      {"GET", "/icon-256.png", 200, "image/png", ""},
      {"GET", "/api/wifi/info", 200, "application/json; charset=utf-8",
       R"({"app_nom":"KORVEL","app_version":"1.2.0","mode_principal":true,"revision":1,"structure_nom":"Mon Entreprise"})"},
      // Salts, snapshots, changes and logouts are asked for sealed only: plainly, no route answers.
      {"GET", "/api/wifi/salt?identifiant=AWA", 200, "text/html; charset=utf-8", "page"},
      {"GET", "/api/wifi/snapshot", 200, "text/html; charset=utf-8", "page"},
      {"POST", "/api/wifi/logout", 405, "text/plain", "Method Not Allowed"},
      {"POST", "/api/wifi/defi?appareil=inconnu", 401, "application/json; charset=utf-8",
       R"({"code":"appareil_inconnu","erreur":"Cet appareil n'est pas reconnu par l'appareil maître : demandez une nouvelle invitation au propriétaire.","ok":false})"},
      {"POST", "/api/wifi/canal?canal=inconnu&n=1", 401, "application/json; charset=utf-8",
       R"({"code":"message_refuse","erreur":"Requête refusée : message chiffré altéré, rejoué ou d'une autre session.","ok":false})"},
  };
  for (const auto& c : cas) {
    const auto reponse = test::requete(port_, c.methode, c.cible);
    EXPECT_EQ(reponse.code, c.code) << c.methode << " " << c.cible;
    EXPECT_TRUE(reponse.a_en_tete("Content-Type: " + c.type)) << c.cible << "\n" << reponse.tete;
    EXPECT_TRUE(reponse.a_en_tete("Content-Length: " + std::to_string(reponse.corps.size()))) << c.cible;
    EXPECT_TRUE(reponse.a_en_tete("Cache-Control: no-store")) << c.cible;
    EXPECT_TRUE(reponse.a_en_tete("Connection: close")) << c.cible;
    EXPECT_EQ(reponse.tete.find("Access-Control"), std::string::npos);
    if (c.corps == "page") {
      EXPECT_NE(reponse.corps.find(std::string(MARQUEUR_HOTE) + "</head>"), std::string::npos) << c.cible;
    } else if (c.corps == "page brute") {
      EXPECT_EQ(reponse.corps, page) << c.cible;
    } else if (!c.corps.empty() || c.code == 204) {
      EXPECT_EQ(reponse.corps, c.corps) << c.cible;
    }
  }
}

TEST_F(ServeurLan, TeteSansCorpsEtLignesInvalides) {
  const auto get = test::requete(port_, "GET", "/");
  const auto head = test::requete(port_, "HEAD", "/");
  EXPECT_EQ(head.code, 200);
  EXPECT_EQ(head.tete, get.tete);
  EXPECT_TRUE(head.corps.empty());
  EXPECT_TRUE(test::echanger(port_, "GET\r\n\r\n").starts_with("HTTP/1.1 400 Bad Request\r\n"));
  // A head that never ends is dropped without an answer.
  const auto client = test::connecter_local(port_);
  (void)posix::ecrire_tout(client, "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a'));
  EXPECT_EQ(test::lire_jusqua_fermeture(client), "");
}

TEST_F(ServeurLan, PorteurSensibleALaCasse) {
  const auto jeton = connexion();
  ASSERT_EQ(jeton.size(), 64U);
  // The token alone, plainly, opens nothing: the snapshot is served sealed only.
  EXPECT_EQ(test::requete(port_, "GET", "/api/wifi/snapshot", "", "Authorization: bearer " + jeton + "\r\n")
                .corps.find("\"compte\""),
            std::string::npos);
  const auto lu = par_canal(jeton, "GET", "/api/wifi/snapshot", "");
  ASSERT_EQ(lu.code, 200) << lu.corps;
  EXPECT_EQ(lu.json()["compte"]["pin_hash_hex"], "");

  const auto ecrit = par_canal(jeton, "POST", "/api/wifi/mutate",
                               R"({"op_uuid":"o1","type":"upsert","table":"biens","record":{"id":"b1"}})");
  ASSERT_EQ(ecrit.code, 200) << ecrit.corps;
  EXPECT_EQ(ecrit.json()["record"]["version_enregistrement"], 1);
  const auto refuse = par_canal(jeton, "POST", "/api/wifi/mutate",
                                R"({"op_uuid":"o2","type":"upsert","table":"comptes","record":{"id":"c1"}})");
  EXPECT_EQ(refuse.code, 400);
  EXPECT_EQ(refuse.json()["erreur"], "Table inconnue sur l'appareil maître.");
  EXPECT_EQ(par_canal(jeton, "POST", "/api/wifi/mutate", "pas du json").json()["erreur"],
            "Paramètres de mutation incomplets (table/op_uuid).");
  EXPECT_EQ(runtime_->tirer().mutations.size(), 1U);
}

json compte_test(const std::string& id, const std::string& identifiant, const std::string& role) {
  return {{"id", id},
          {"identifiant", identifiant},
          {"nom_complet", identifiant},
          {"role", role},
          {"actif", true},
          {"sel_hex", "s-" + id},
          {"pin_hash_hex", "p-" + id},
          {"mot_de_passe_hash_hex", "m-" + id}};
}

// Every refusal a client can meet over the network carries its stable code beside the exact
// French message, with its status, as a JSON body.
TEST_F(ServeurLan, ChaqueRefusPorteSonCodeEtSonMessage) {
  auto comptes =
      json::array({compte_test("c-gest", "gest", "gestionnaire"), compte_test("c-lect", "lect", "lecteur"),
                   compte_test("c-op", "op", "operateur"), compte_test("c-parti", "parti", "operateur"),
                   compte_test("c-neuf", "neuf", "operateur"), compte_test("c-frein", "frein", "operateur")});
  comptes[3]["actif"] = false;
  comptes[4]["premier_acces"] = true;
  const auto maintenant = maintenant_.load();
  const json snapshot = {
      {"comptes", comptes},
      {"invitations", json::array({{{"code", "111111"},
                                    {"statut", "consommee"},
                                    {"collaborateur_id", "c-op"},
                                    {"secret_hex", "00112233445566778899aabbccddeeff"}},
                                   {{"code", "222222"},
                                    {"statut", "annulee"},
                                    {"collaborateur_id", "c-op"},
                                    {"secret_hex", "00112233445566778899aabbccddeeff"}},
                                   {{"code", "333333"},
                                    {"statut", "active"},
                                    {"expire_le_ms", maintenant - 1},
                                    {"secret_hex", "00112233445566778899aabbccddeeff"}},
                                   {{"code", "444444"},
                                    {"statut", "active"},
                                    {"collaborateur_id", "c-absent"},
                                    {"secret_hex", "00112233445566778899aabbccddeeff"}},
                                   {{"code", "555555"},
                                    {"statut", "active"},
                                    {"collaborateur_id", "c-parti"},
                                    {"secret_hex", "00112233445566778899aabbccddeeff"}},
                                   // Issued before invitations carried a secret: no phone can join with it.
                                   {{"code", "666666"}, {"statut", "active"}, {"collaborateur_id", "c-op"}}})},
      {"tables",
       {{"biens", json::array({{{"id", "b1"}, {"version_enregistrement", 2}}})},
        {"baux", json::array({{{"id", "B1"}, {"version_enregistrement", 1}}})},
        {"encaissements", json::array({{{"id", "e1"}, {"etat", "Validé"}, {"montant", 1000}}})},
        {"operations_proprietaires",
         json::array(
             {{{"id", "V1"}, {"sorte", "Reversement au propriétaire"}, {"etat", "Enregistrée"}, {"montant", 475000}}})},
        {"documents_emis", json::array({{{"id", "D1"}, {"numero", "Q-KV-2026-0001"}, {"etat", "Émis"}}})}}}};
  ASSERT_TRUE(runtime_->maj_snapshot(snapshot.dump()).ok());

  const auto envoyer = [this](const std::string& methode, const std::string& cible, const std::string& corps,
                              const std::string& jeton) { return par_canal(jeton, methode, cible, corps); };
  const auto session_de = [&](const std::string& identifiant) {
    const auto id = "c-" + identifiant;
    return connexion(identifiant,
                     {{"identifiant", identifiant}, {"pin_hash_hex", "p-" + id}, {"mot_de_passe_hash_hex", "m-" + id}});
  };
  const auto lire = [&](const std::string& jeton) { return envoyer("GET", "/api/wifi/snapshot", "", jeton); };
  // The token sent with a case, obtained (or the state prepared) just before it.
  using Jeton = std::function<std::string()>;
  const auto de = [&](const std::string& identifiant) -> Jeton {
    return [&, identifiant] { return session_de(identifiant); };
  };
  const Jeton revoquee = [&] {
    auto jeton = session_de("gest");
    (void)envoyer("POST", "/api/wifi/logout", "{}", jeton);
    return jeton;
  };
  const Jeton inactive = [&] {
    auto jeton = session_de("gest");
    maintenant_ += INACTIVITE_SESSION_MS + 1;
    return jeton;
  };
  const Jeton expiree = [&] {
    // Used every 4 minutes for 24 hours: only the session's lifetime ends it.
    auto jeton = session_de("gest");
    const auto fin = maintenant_.load() + DUREE_SESSION_MS;
    while (maintenant_.load() + 240000 <= fin) {
      maintenant_ += 240000;
      if (lire(jeton).code != 200) break;
    }
    maintenant_ = fin + 1;
    return jeton;
  };
  const Jeton aucun = [] { return std::string(); };
  // A phone of "gest" whose request carries no token inside its channel.
  const Jeton sans_jeton = [&] {
    auto jeton = session_de("gest");
    telephones_.at(jeton)->jeton.clear();
    return jeton;
  };
  // The login's challenge expires before the phone answers it.
  bool expirer_defi = false;
  const Jeton defi_expire = [&] {
    expirer_defi = true;
    return std::string();
  };
  // The five failed joins before it make this address wait before its sixth.
  const Jeton apres_attente = [&] {
    maintenant_ += BLOCAGE_INITIAL_MS;
    return std::string();
  };
  const Jeton apres_longue_attente = [&] {
    maintenant_ += BLOCAGE_MAX_MS;
    return std::string();
  };
  const Jeton freine = [&] {
    // Five wrong PINs in a row, from another device, hold the account's logins back.
    test::Telephone autre(port_, "127.0.0.2");
    autre.inscrire(*runtime_, "frein");
    for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
      (void)autre.connecter({{"identifiant", "frein"}, {"pin_hash_hex", "x"}});
    }
    return std::string();
  };

  struct Cas {
    std::string methode;
    std::string cible;
    std::string corps;
    Jeton jeton;
    int statut;
    CodeRefus code;
    std::string erreur;
    std::string en_tetes{};
  };
  const std::string login = "/api/wifi/login";
  const std::string rejoindre = "/api/wifi/rejoindre";
  const std::string mutate = "/api/wifi/mutate";
  const std::string lecture = "/api/wifi/snapshot";
  const Cas cas[] = {
      {"GET", lecture, "", sans_jeton, 401, CodeRefus::message_refuse, std::string(MESSAGE_MESSAGE_REFUSE)},
      {"POST", "/api/wifi/defi", "", aucun, 401, CodeRefus::appareil_inconnu, std::string(MESSAGE_APPAREIL_INCONNU)},
      {"POST", login, R"({"identifiant":"gest"})", defi_expire, 401, CodeRefus::defi_invalide,
       std::string(MESSAGE_DEFI_INVALIDE)},
      {"GET", lecture, "", revoquee, 401, CodeRefus::session_revoquee, "Session révoquée par le Propriétaire."},
      {"GET", lecture, "", inactive, 401, CodeRefus::session_inactive, "Session expirée après 5 minutes d'inactivité."},
      {"GET", lecture, "", expiree, 401, CodeRefus::session_expiree,
       "Session expirée (durée maximale de 24 heures atteinte)."},
      {"POST", rejoindre, R"({"code":"999999"})", aucun, 404, CodeRefus::invitation_introuvable,
       "Code d'invitation introuvable sur l'appareil maître."},
      {"POST", rejoindre, R"({"code":"111111"})", aucun, 400, CodeRefus::invitation_utilisee,
       "Cette invitation a déjà été utilisée."},
      {"POST", rejoindre, R"({"code":"222222"})", aucun, 400, CodeRefus::invitation_annulee,
       "Cette invitation a été annulée."},
      {"POST", rejoindre, R"({"code":"333333"})", aucun, 400, CodeRefus::invitation_expiree,
       "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"POST", rejoindre, R"({"code":"444444"})", aucun, 404, CodeRefus::compte_introuvable,
       "Compte collaborateur associé introuvable."},
      {"POST", rejoindre, R"({"code":"555555"})", apres_attente, 403, CodeRefus::compte_revoque,
       "Ce compte collaborateur a été révoqué."},
      {"POST", rejoindre, R"({"code":"666666"})", apres_longue_attente, 401, CodeRefus::invitation_sans_cle,
       std::string(MESSAGE_INVITATION_SANS_CLE)},
      {"POST", login, R"({"identifiant":"personne"})", aucun, 401, CodeRefus::identifiant_introuvable,
       "Identifiant introuvable sur l'appareil maître."},
      {"POST", login, R"({"identifiant":"parti","pin_hash_hex":"p-c-parti"})", aucun, 403, CodeRefus::compte_revoque,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {"POST", login, R"({"identifiant":"op","pin_hash_hex":"faux","mot_de_passe_hash_hex":"m-c-op"})", aucun, 401,
       CodeRefus::identifiants_incorrects, "Code PIN ou mot de passe incorrect."},
      {"POST", login, R"({"identifiant":"op","pin_hash_hex":"p-c-op"})", aucun, 401, CodeRefus::identifiants_incorrects,
       "Code PIN ou mot de passe incorrect."},
      {"POST", login, R"({"identifiant":"frein","pin_hash_hex":"p-c-frein","mot_de_passe_hash_hex":"m-c-frein"})",
       freine, 403, CodeRefus::trop_de_tentatives, "Trop de tentatives de connexion : réessayez dans 30 s."},
      {"POST", login, R"({"identifiant":"neuf","pin_hash_hex":"p-c-neuf","mot_de_passe_hash_hex":"m-c-neuf"})", aucun,
       400, CodeRefus::premier_acces_incomplet,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN "
       "à 6 chiffres."},
      {"POST", mutate, R"({"op_uuid":"l1","type":"upsert","table":"biens"})", de("lect"), 403,
       CodeRefus::role_lecture_seule, "Rôle Lecteur : accès strictement en lecture seule."},
      {"POST", mutate, R"({"op_uuid":"o1","type":"delete","table":"biens","id":"b1"})", de("op"), 403,
       CodeRefus::role_suppression_refusee,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {"POST", mutate, R"({"op_uuid":"o2","type":"upsert","table":"baux","record":{"id":"B1"}})", de("op"), 403,
       CodeRefus::role_baux_refuse, "Rôle Opérateur : les baux sont réservés au Gestionnaire ou au Propriétaire."},
      {"POST", mutate, R"({"op_uuid":"o3","type":"upsert","table":"encaissements","record":{"id":"e1"}})", de("op"),
       403, CodeRefus::encaissement_verrouille,
       "Rôle Opérateur : cet encaissement est « Validé » ; seul un encaissement « À vérifier » se corrige depuis un "
       "téléphone."},
      {"POST", mutate, R"({"op_uuid":"o4","type":"upsert","table":"operations_proprietaires","record":{"id":"O1"}})",
       de("op"), 403, CodeRefus::role_operations_refuse,
       "Rôle Opérateur : les opérations des propriétaires sont réservées au Gestionnaire ou au Propriétaire."},
      {"POST", mutate,
       R"({"op_uuid":"g11","type":"upsert","table":"operations_proprietaires","record":{"id":"V1","sorte":"Reversement au propriétaire","etat":"Annulée","montant":475000,"motif_annulation":"erreur"}})",
       de("gest"), 403, CodeRefus::reversement_reserve,
       "Un reversement enregistré ne se modifie ni ne s'annule depuis un téléphone : seul l'ordinateur du "
       "propriétaire l'annule, avec ses écritures de caisse."},
      {"POST", mutate, R"({"op_uuid":"g9","type":"delete","table":"encaissements","id":"e1"})", de("gest"), 409,
       CodeRefus::encaissement_valide,
       "Un encaissement validé ne se modifie pas : annulez-le avec un motif puis saisissez-le à nouveau."},
      {"POST", mutate, R"({"op_uuid":"g10","type":"upsert","table":"documents_emis","record":{"id":"D1"}})", de("gest"),
       403, CodeRefus::document_emis_reserve,
       "Les documents émis ne s'écrivent que sur l'ordinateur du propriétaire : un téléphone les consulte sans les "
       "modifier."},
      {"POST", mutate, R"({"type":"upsert","table":"biens"})", de("gest"), 400, CodeRefus::mutation_incomplete,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"POST", mutate, R"({"op_uuid":"g1","type":"upsert","table":"comptes"})", de("gest"), 400,
       CodeRefus::table_inconnue, "Table inconnue sur l'appareil maître."},
      {"POST", mutate, R"({"op_uuid":"g2","type":"upsert","table":"biens"})", de("gest"), 400,
       CodeRefus::enregistrement_manquant, "Enregistrement manquant."},
      {"POST", mutate, R"({"op_uuid":"g3","type":"upsert","table":"biens","record":{"id":""}})", de("gest"), 400,
       CodeRefus::identifiant_enregistrement_manquant, "Identifiant d'enregistrement manquant."},
      {"POST", mutate, R"({"op_uuid":"g4","type":"delete","table":"biens"})", de("gest"), 400,
       CodeRefus::identifiant_suppression_manquant, "Identifiant à supprimer manquant."},
      {"POST", mutate, R"({"op_uuid":"g5","type":"remplacer","table":"biens"})", de("gest"), 400,
       CodeRefus::type_mutation_inconnu, "Type de mutation inconnu."},
      {"POST", mutate, R"({"op_uuid":"g6","type":"upsert","table":"biens","record":{"id":"b1"},"base_version":1})",
       de("gest"), 409, CodeRefus::conflit, "Conflit de version : cette fiche a été modifiée ailleurs."},
      {"POST", mutate,
       R"({"op_uuid":")" + std::string(OP_UUID_MAX + 1, 'x') +
           R"(","type":"upsert","table":"biens","record":{"id":"b"}})",
       de("gest"), 400, CodeRefus::operation_trop_longue, "Identifiant d'opération trop long (64 caractères au plus)."},
      {"POST", mutate,
       R"({"op_uuid":"g7","type":"upsert","table":"biens","record":{"id":"b","n":)" +
           std::string(PROFONDEUR_ENREGISTREMENT_MAX, '[') + "1" + std::string(PROFONDEUR_ENREGISTREMENT_MAX, ']') +
           "}}",
       de("gest"), 400, CodeRefus::enregistrement_trop_imbrique,
       "Enregistrement trop imbriqué (" + std::to_string(PROFONDEUR_ENREGISTREMENT_MAX) + " niveaux au plus)."},
      {"POST", mutate,
       R"({"op_uuid":"g8","type":"upsert","table":"biens","record":{"id":"b","t":")" +
           std::string(TAILLE_ENREGISTREMENT_MAX, 't') + "\"}}",
       de("gest"), 413, CodeRefus::enregistrement_trop_volumineux,
       "Enregistrement trop volumineux (" + std::to_string(TAILLE_ENREGISTREMENT_MAX / 1024) + " Kio au plus)."},
      {"GET", "/api/wifi/info", "", aucun, 403, CodeRefus::hote_refuse,
       "Requête refusée : adresse de l'appareil maître non reconnue.", "Host: korvel.example\r\n"},
      {"POST", rejoindre, R"({"code":"999999"})", aucun, 403, CodeRefus::origine_refusee,
       "Requête refusée : elle ne vient pas de l'application servie par l'appareil maître.",
       "Origin: http://page.example\r\n"},
      {"POST", rejoindre, R"({"code":"999999"})", aucun, 403, CodeRefus::type_contenu_refuse,
       "Requête refusée : le contenu envoyé doit être du JSON.", "Content-Type: text/plain\r\n"},
  };
  // Each case as a phone sends it: the join sealed with the invitation link's secret, the login
  // through a challenge, session requests through the channel; the checks of where a request
  // comes from, plainly.
  const auto envoyer_cas = [&](const Cas& c, const std::string& jeton) {
    if (!c.en_tetes.empty()) return test::requete(port_, c.methode, c.cible, c.corps, c.en_tetes);
    if (c.cible == rejoindre) {
      const auto code = json::parse(c.corps).value("code", "");
      const auto appareil = en_hex(octets_aleatoires(16));
      const auto cle = cle_appareil(depuis_hex("00112233445566778899aabbccddeeff").value(), code, appareil);
      return test::requete(port_, "POST", rejoindre + "?code=" + code + "&appareil=" + appareil,
                           sceller_aleatoire(cle_derivee(cle, libelles::rejoindre), contextes::rejoindre, "{}"),
                           "Content-Type: application/octet-stream\r\n");
    }
    if (c.cible == "/api/wifi/defi") return test::requete(port_, "POST", "/api/wifi/defi?appareil=inconnu");
    if (c.cible == login) {
      auto clair = json::parse(c.corps);
      const auto identifiant = clair.value("identifiant", "");
      test::Telephone t(port_);
      // A device joined for an account; "personne" has none, so the device of "gest" names it.
      t.inscrire(*runtime_, identifiant == "personne" ? "gest" : identifiant);
      if (expirer_defi) t.avant_connexion = [&] { maintenant_ += DUREE_DEFI_MS + 1; };
      expirer_defi = false;
      return t.connecter(clair);
    }
    return par_canal(jeton, c.methode, c.cible, c.corps);
  };
  std::set<CodeRefus> vus;
  for (const auto& c : cas) {
    const auto jeton = c.jeton();
    const auto reponse = envoyer_cas(c, jeton);
    const auto corps = reponse.json();
    EXPECT_EQ(reponse.code, c.statut) << c.erreur << "\n" << reponse.corps;
    EXPECT_TRUE(reponse.a_en_tete("Content-Type: application/json; charset=utf-8")) << c.erreur;
    EXPECT_EQ(corps.value("ok", true), false) << c.erreur;
    EXPECT_EQ(corps.value("code", ""), to_string(c.code)) << c.erreur;
    EXPECT_EQ(corps.value("erreur", ""), c.erreur);
    vus.insert(c.code);
  }
  // Every code is met at least once. The session check's own texts for a removed or deactivated
  // account need the account changed while its session is in use, which a published snapshot never
  // does (it revokes the session first); the unit tests of the session check cover those two. A
  // missing or unknown token can no longer reach the session check: a session's channel carries
  // only its own token (`message_refuse` otherwise).
  const auto retires = static_cast<std::size_t>(
      std::count_if(CODES_REFUS.begin(), CODES_REFUS.end(), [](const auto& c) { return code_retire(c.first); }));
  EXPECT_EQ(vus.size(), CODES_REFUS.size() - retires - 2) << "un code de refus n'est jamais vérifié de bout en bout";
}

// A huge body, as an anonymous client may send, neither makes the parse grow with its square nor
// holds the shared state: the principal's commands keep answering at once meanwhile. A record of
// a million empty objects is far beyond what a form produces: refused, before the state is locked.
TEST_F(ServeurLan, UnCorpsEnormeNeRetientNiLeServeurNiLesCommandes) {
  const auto jeton = connexion();
  std::string liste = "[";
  while (liste.size() < 4000000) liste += "{},";
  liste.back() = ']';
  const auto brut = [&](const std::string& cible, const std::string& corps, const std::string& autorisation) {
    return "POST " + cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + autorisation +
           "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
  };
  std::atomic<bool> fini{false};
  auto anonyme = std::async(std::launch::async, [&] {
    // 768 KiB on a route that needs a few short texts: cut, counted as an empty body.
    const auto client = test::connecter_local(port_);
    (void)posix::ecrire_tout(client, brut("/api/wifi/rejoindre", liste.substr(0, 786432), ""));
    (void)test::lire_jusqua_fermeture(client);
  });
  auto changement = std::async(std::launch::async, [&] {
    const auto corps =
        R"({"op_uuid":"gros","type":"upsert","table":"biens","record":{"id":"b1","liste":)" + liste + "}}";
    auto reponse = par_canal(jeton, "POST", "/api/wifi/mutate", corps);
    fini = true;
    return reponse;
  });
  // Meanwhile the window's commands get the shared state without waiting long.
  auto plus_longue = Horloge::duration::zero();
  const auto limite = Horloge::now() + std::chrono::seconds(60);
  while (!fini && Horloge::now() < limite) {
    const auto debut = Horloge::now();
    (void)runtime_->statut();
    plus_longue = std::max(plus_longue, Horloge::now() - debut);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  anonyme.get();
  const auto reponse = changement.get();
  ASSERT_EQ(reponse.code, 413) << reponse.corps.substr(0, 200);
  EXPECT_EQ(reponse.json()["code"], "enregistrement_trop_volumineux");
  // Storing such a record used to copy it twice with the state locked; the bound is still set
  // against that cost (which depends on the machine and on sanitizers), with a wide margin. The
  // faults this guards against held the lock for tens of seconds.
  const auto stocke = json::parse(liste);
  const auto debut_copies = Horloge::now();
  for (int i = 0; i < 2; ++i) {
    json copie = stocke;  // a copy is what is timed
    copie.push_back(nullptr);
    EXPECT_EQ(copie.size(), stocke.size() + 1);
  }
  const auto copies = Horloge::now() - debut_copies;
  EXPECT_LT(plus_longue, std::chrono::seconds(2) + 3 * copies) << "copies : " << copies.count() << " ns";
  EXPECT_EQ(runtime_->tirer().mutations.size(), 0U);
  EXPECT_EQ(test::requete(port_, "GET", "/api/wifi/info").code, 200);
}

// Rights follow the account as the owner's latest snapshot has it, at every request, and only the
// three known writing roles may write: anything else reads only.
TEST_F(ServeurLan, DroitsSelonLeCompteCourantEtListeBlanche) {
  auto snapshot = snapshot_base();
  const std::pair<std::string, json> roles[] = {
      {"vide", ""}, {"majuscule", "Lecteur"}, {"inconnu", "administrateur"}, {"sans", nullptr}, {"nombre", 3}};
  for (const auto& [identifiant, role] : roles) {
    auto compte = snapshot["comptes"][0];
    compte["id"] = "c-" + identifiant;
    compte["identifiant"] = identifiant;
    if (role.is_null()) {
      compte.erase("role");
    } else {
      compte["role"] = role;
    }
    snapshot["comptes"].push_back(compte);
  }
  ASSERT_TRUE(runtime_->maj_snapshot(snapshot.dump()).ok());
  const auto jeton_de = [&](const std::string& identifiant) {
    return connexion(identifiant,
                     {{"identifiant", identifiant}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}});
  };
  int numero = 0;
  const auto muter_avec = [&](const std::string& jeton, const std::string& type) {
    json corps = {{"op_uuid", "op-" + std::to_string(++numero)}, {"type", type}, {"table", "biens"}};
    if (type == "upsert") corps["record"] = {{"id", "b" + std::to_string(numero)}};
    if (type == "delete") corps["id"] = "b1";
    return par_canal(jeton, "POST", "/api/wifi/mutate", corps.dump());
  };
  for (const auto& [identifiant, role] : roles) {
    const auto jeton = jeton_de(identifiant);
    ASSERT_EQ(jeton.size(), 64U) << identifiant;
    for (const auto* type : {"upsert", "delete"}) {
      const auto r = muter_avec(jeton, type);
      EXPECT_EQ(r.code, 403) << identifiant << " " << type;
      EXPECT_EQ(r.json()["code"], "role_lecture_seule") << identifiant << " " << type;
    }
  }

  // A gestionnaire demoted while logged in loses the rights at the next request.
  const auto jeton = connexion();
  ASSERT_EQ(muter_avec(jeton, "upsert").code, 200);
  snapshot["comptes"][0]["role"] = "operateur";
  ASSERT_TRUE(runtime_->maj_snapshot(snapshot.dump()).ok());
  EXPECT_EQ(muter_avec(jeton, "upsert").code, 200);
  EXPECT_EQ(muter_avec(jeton, "delete").json()["code"], "role_suppression_refusee");
  snapshot["comptes"][0]["role"] = "lecteur";
  ASSERT_TRUE(runtime_->maj_snapshot(snapshot.dump()).ok());
  EXPECT_EQ(muter_avec(jeton, "upsert").json()["code"], "role_lecture_seule");
  EXPECT_EQ(runtime_->statut().sessions.back().role, "lecteur");
}

// Web pages elsewhere cannot use the API through a browser on the network: names other than
// addresses (DNS rebinding), posts that are not JSON, and posts from another origin are refused.
TEST_F(ServeurLan, RequetesDePagesEtrangeresRefusees) {
  const auto port = std::to_string(port_);
  struct Cas {
    std::string methode;
    std::string cible;
    std::string en_tetes;
    int code;
  };
  const Cas cas[] = {
      {"GET", "/api/wifi/info", "Host: korvel.example:" + port + "\r\n", 403},
      {"GET", "/api/wifi/info", "Host: 127.0.0.1.nip.example\r\n", 403},
      {"POST", "/api/wifi/canal", "Host: rebind.example\r\n", 403},
      {"GET", "/api/wifi/info", "Host: localhost:" + port + "\r\n", 200},
      {"GET", "/api/wifi/info", "Host: LOCALHOST\r\n", 200},
      {"GET", "/api/wifi/info", "Host: [::1]:" + port + "\r\n", 200},
      {"GET", "/api/wifi/info", "Host: 192.168.1.20:" + port + "\r\n", 200},
      {"GET", "/api/wifi/info", "Host: 127.0.0.1:abc\r\n", 403},
      {"POST", "/api/wifi/rejoindre", "Content-Type: text/plain\r\n", 403},
      {"POST", "/api/wifi/rejoindre", "Content-Type: application/x-www-form-urlencoded\r\n", 403},
      {"POST", "/api/wifi/login", "Content-Type: multipart/form-data; boundary=x\r\n", 403},
      {"POST", "/api/wifi/rejoindre", "Content-Type: Application/JSON; charset=utf-8\r\n", 404},
      {"POST", "/api/wifi/rejoindre", "Origin: http://page.example\r\n", 403},
      {"POST", "/api/wifi/rejoindre", "Origin: null\r\n", 403},
      {"POST", "/api/wifi/rejoindre", "Origin: http://127.0.0.1:" + port + "\r\n", 404},
      {"POST", "/api/wifi/canal", "Origin: http://127.0.0.1:1\r\n", 403},
  };
  for (const auto& c : cas) {
    const auto r =
        test::requete(port_, c.methode, c.cible, c.methode == "POST" ? R"({"code":"999999"})" : "", c.en_tetes);
    EXPECT_EQ(r.code, c.code) << c.methode << " " << c.cible << " " << c.en_tetes;
  }
  // A text/plain post from a foreign page once joined invitations and locked accounts.
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE + 1; ++i) {
    (void)test::requete(port_, "POST", "/api/wifi/login", CONNEXION.substr(0, 30) + "}",
                        "Content-Type: text/plain\r\nOrigin: http://page.example\r\n");
  }
  EXPECT_FALSE(connexion().empty());
  // A challenge request carries no body: it needs no type, as the phones send it.
  test::Telephone telephone(port_);
  telephone.inscrire(*runtime_, "awa");
  const auto sortie = test::analyser(test::echanger(port_, "POST /api/wifi/defi?appareil=" + telephone.appareil() +
                                                               " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"));
  EXPECT_EQ(sortie.code, 200);
  const auto jeton = connexion();
  ASSERT_EQ(par_canal(jeton, "POST", "/api/wifi/logout", "{}").code, 200);
  EXPECT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").json()["code"], "session_revoquee");
  // The page and its files are still served under any name; preflights still answer.
  EXPECT_EQ(test::requete(port_, "GET", "/", "", "Host: agence.example\r\n").code, 200);
  EXPECT_EQ(test::requete(port_, "OPTIONS", "/api/wifi/mutate").code, 204);

  // Tests (and only they) may name the server otherwise, through the environment.
  ::setenv("KORVEL_HOTES_LAN", "Serveur-Test,autre", 1);
  const RuntimeLan nomme(OptionsRuntime{nullptr, {}, "127.0.0.1"});
  ::unsetenv("KORVEL_HOTES_LAN");
  EXPECT_TRUE(nomme.hote_autorise("serveur-test:47820"));
  EXPECT_TRUE(nomme.hote_autorise("AUTRE"));
  EXPECT_FALSE(nomme.hote_autorise("serveur-test.example"));
  EXPECT_FALSE(runtime_->hote_autorise("serveur-test"));
}

// Sessions stay bounded: a few per account (the oldest give way), and ended ones are forgotten
// after an hour; anonymous logouts never rewrite the state file.
TEST_F(ServeurLan, SessionsBorneesEtDeconnexionsAnonymesSansEcriture) {
  std::vector<std::string> jetons;
  for (std::size_t i = 0; i < SESSIONS_PAR_COMPTE_MAX + 4; ++i) jetons.push_back(connexion());
  EXPECT_EQ(runtime_->copie_etat().sessions.size(), SESSIONS_PAR_COMPTE_MAX);
  const auto lire = [&](const std::string& jeton) { return par_canal(jeton, "GET", "/api/wifi/snapshot", ""); };
  // The oldest session is gone, and its channel with it.
  EXPECT_EQ(lire(jetons.front()).json()["code"], "message_refuse");
  EXPECT_EQ(lire(jetons.back()).code, 200);

  (void)par_canal(jetons.back(), "POST", "/api/wifi/logout", "");
  EXPECT_EQ(lire(jetons.back()).json()["code"], "session_revoquee");
  runtime_->attendre_fichier_etat();
  const auto ecritures = runtime_->ecritures_fichier_etat();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(test::requete(port_, "POST", "/api/wifi/logout").code, 405);
    (void)par_canal(jetons.back(), "POST", "/api/wifi/logout", "");
  }
  runtime_->attendre_fichier_etat();
  EXPECT_EQ(runtime_->ecritures_fichier_etat(), ecritures);

  maintenant_ += CONSERVATION_SESSION_MS + 1;
  const auto nouveau = connexion();
  const auto sessions = runtime_->copie_etat().sessions;
  ASSERT_EQ(sessions.size(), 1U);
  EXPECT_EQ(sessions[0].token, nouveau);
}

// The slow cases run side by side so the whole test takes about one head deadline.
TEST_F(ServeurLan, DelaisDeLecture) {
  const auto debut = Horloge::now();
  auto corps_court = std::async(std::launch::async, [&] {
    const auto client = test::connecter_local(port_);
    (void)posix::ecrire_tout(client,
                             "POST /api/wifi/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: 10\r\n\r\n{\"a\"");
    const auto reponse = test::analyser(test::lire_jusqua_fermeture(client));
    return std::make_pair(reponse, Horloge::now() - debut);
  });
  auto tete_muette = std::async(std::launch::async, [&] {
    const auto client = test::connecter_local(port_);
    (void)posix::ecrire_tout(client, "GET / HTTP/1.1\r\n");
    const auto reponse = test::lire_jusqua_fermeture(client);
    return std::make_pair(reponse, Horloge::now() - debut);
  });
  auto goutte_a_goutte = std::async(std::launch::async, [&] {
    const auto client = test::connecter_local(port_);
    const std::string tete = "GET / HTTP/1.1\r\nX-Lent: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    for (const char c : tete) {
      if (!posix::ecrire_tout(client, std::string(1, c))) break;
      // Waits two seconds, or less if the server closes the connection meanwhile.
      pollfd attente{client.get(), POLLIN, 0};
      if (::poll(&attente, 1, 2000) > 0) break;
      if (Horloge::now() - debut > std::chrono::seconds(15)) break;
    }
    return Horloge::now() - debut;
  });
  // Meanwhile a fresh client is served at once.
  EXPECT_EQ(test::requete(port_, "GET", "/api/wifi/info").code, 200);

  const auto [reponse, duree] = corps_court.get();
  EXPECT_GE(duree, std::chrono::milliseconds(4500));
  EXPECT_EQ(reponse.code, 401);  // the four bytes name no challenge
  EXPECT_EQ(reponse.json()["erreur"], std::string(MESSAGE_DEFI_INVALIDE));
  const auto [rien, duree_tete] = tete_muette.get();
  EXPECT_EQ(rien, "");
  EXPECT_GE(duree_tete, std::chrono::milliseconds(4500));
  // Dripping a byte every two seconds never completes a head: dropped at the 10 s bound.
  const auto duree_goutte = goutte_a_goutte.get();
  EXPECT_GE(duree_goutte, std::chrono::milliseconds(9500));
  EXPECT_LT(duree_goutte, std::chrono::seconds(15));
}

TEST_F(ServeurLan, RedemarrageRestaureLesSessions) {
  const auto jeton = connexion();
  const auto ancien = connexion();
  maintenant_ += 200000;
  ASSERT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").code, 200);
  ASSERT_EQ(par_canal(jeton, "POST", "/api/wifi/mutate",
                      R"({"op_uuid":"o1","type":"upsert","table":"biens","record":{"id":"b1"}})")
                .code,
            200);
  const auto revision = runtime_->statut().revision;
  runtime_.reset();  // the process ends

  maintenant_ += 200000;  // the first session was saved at +200 s, the second at login
  demarrer();
  const auto statut = runtime_->statut();
  ASSERT_EQ(statut.sessions.size(), 1U);
  // Only the token's digest was kept: it stands for the session in the list given to the owner.
  const auto liste = json(statut)["sessions"];
  EXPECT_EQ(liste[0]["token"], empreinte_jeton(jeton));
  EXPECT_EQ(statut.revision, revision);  // the stored revision wins over the fresh snapshot's
  EXPECT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").code, 200);
  EXPECT_EQ(par_canal(ancien, "GET", "/api/wifi/snapshot", "").code, 401);
  // The applied operation ids came back too: a replay is recognised.
  const auto rejeu = par_canal(jeton, "POST", "/api/wifi/mutate",
                               R"({"op_uuid":"o1","type":"upsert","table":"biens","record":{"id":"b1"}})");
  EXPECT_EQ(rejeu.json()["idempotent"], true);
  // The owner revokes the restored session by what the list shows.
  runtime_->revoquer(liste[0]["token"].get<std::string>());
  EXPECT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").json()["code"], "session_revoquee");
}

// Within one process, memory is newer than the file (activity is not written at each check):
// a later start must not drop a session that is still in use.
TEST_F(ServeurLan, UnSecondDemarrageGardeLesSessionsEnMemoire) {
  const auto jeton = connexion();  // saved with its login time
  maintenant_ += 240000;
  ASSERT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").code, 200);
  runtime_->arreter();
  maintenant_ += 120000;  // 6 minutes after the login, 2 after the last use
  ASSERT_TRUE(runtime_->demarrer(port_, snapshot_base().dump(), &actifs::magasin_integre()).ok());
  EXPECT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").code, 200);
}

TEST_F(ServeurLan, ArretRedemarrageEtDoubleDemarrage) {
  const auto jeton = connexion();
  const auto encore = runtime_->demarrer(0, snapshot_base().dump(), &actifs::magasin_integre());
  ASSERT_TRUE(encore.ok());
  EXPECT_EQ(encore.valeur().port, port_);
  EXPECT_EQ(encore.valeur().url_base, "http://127.0.0.1:" + std::to_string(port_));
  EXPECT_EQ(encore.valeur().revision, 2U);

  runtime_->arreter();
  const auto statut = runtime_->statut();
  EXPECT_FALSE(statut.actif);
  EXPECT_EQ(statut.url_base, "");
  EXPECT_EQ(statut.sessions.size(), 1U);
  EXPECT_EQ(test::echanger(port_, "GET /api/wifi/info HTTP/1.1\r\n\r\n"), "");

  const auto repris = runtime_->demarrer(port_, "pas du json", &actifs::magasin_integre());
  ASSERT_TRUE(repris.ok()) << repris.erreur();
  EXPECT_EQ(repris.valeur().port, port_);  // the port was freed at stop
  EXPECT_EQ(repris.valeur().revision, 2U);
  EXPECT_EQ(par_canal(jeton, "GET", "/api/wifi/snapshot", "").code, 200);
}

TEST_F(ServeurLan, PortsOccupesPortChoisiParLeSysteme) {
  // Ten consecutive ports held by this test.
  std::mt19937 alea(std::random_device{}());
  std::vector<posix::Descripteur> occupes;
  std::uint16_t base = 0;
  for (int essai = 0; essai < 50 && occupes.size() < PORTS_ESSAYES; ++essai) {
    occupes.clear();
    base = static_cast<std::uint16_t>(20000 + alea() % 30000);
    for (std::uint16_t i = 0; i < PORTS_ESSAYES; ++i) {
      auto ecoute = posix::ecouter_tcp("127.0.0.1", static_cast<std::uint16_t>(base + i));
      if (!ecoute) break;
      occupes.push_back(std::move(ecoute).valeur());
    }
  }
  ASSERT_EQ(occupes.size(), PORTS_ESSAYES);
  runtime_->arreter();
  runtime_ = std::make_unique<RuntimeLan>(OptionsRuntime{nullptr, {}, "127.0.0.1"});
  const auto statut = runtime_->demarrer(base, "{}", nullptr);
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  const auto port = statut.valeur().port;
  EXPECT_TRUE(port < base || port >= base + PORTS_ESSAYES) << port;
  EXPECT_EQ(statut.valeur().url_base, "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(test::requete(port, "GET", "/api/wifi/info").code, 200);
  EXPECT_EQ(test::requete(port, "GET", "/").corps, "index.html introuvable");
}

// When connections run short, the oldest head still being read makes way for the newcomer.
TEST(ServeurHttpTest, LaPlusAncienneTeteCedeSaPlace) {
  auto ecoute = posix::ecouter_tcp("127.0.0.1", 0);
  const auto port = posix::port_local(ecoute.valeur()).valeur();
  auto serveur = ServeurHttp::lancer(
      std::move(ecoute).valeur(), [](RequeteHttp& r) { return reponse_texte(200, r.chemin); }, OptionsServeur{3});
  ASSERT_TRUE(serveur.ok());
  std::vector<posix::Descripteur> muets;
  for (int i = 0; i < 3; ++i) {
    muets.push_back(test::connecter_local(port));
    (void)posix::ecrire_tout(muets.back(), "GET /muet HTTP/1.1\r\n");
    for (int attente = 0; attente < 200 && serveur.valeur()->connexions_ouvertes() < muets.size(); ++attente) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(test::analyser(test::echanger(port, "GET /nouveau HTTP/1.1\r\n\r\n")).corps, "/nouveau");
  EXPECT_EQ(test::lire_jusqua_fermeture(muets[0]), "");  // dropped
  (void)posix::ecrire_tout(muets[2], "\r\n");
  EXPECT_EQ(test::analyser(test::lire_jusqua_fermeture(muets[2])).corps, "/muet");
}

}  // namespace
}  // namespace korvel::lan
