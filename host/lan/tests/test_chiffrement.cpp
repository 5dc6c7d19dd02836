// The phones' protocol against web/lan/vecteurs-chiffrement.json, the vectors the web side checks
// itself against too: the standards' own (RFC 5869, 4231, 8439) and the protocol's derivations.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "lan/chiffrement.hpp"
#include "lan/limites.hpp"
#include "lan/protocole_telephones.hpp"
#include "lan/runtime_lan.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

// Reads the vector file whose path the build supplies as KORVEL_VECTEURS_CHIFFREMENT; a missing or
// malformed file makes json::parse throw, which fails the calling test.
json vecteurs() {
  std::ifstream flux(KORVEL_VECTEURS_CHIFFREMENT);
  return json::parse(flux);
}

// Turns a JSON hex string into raw bytes; value() throws if depuis_hex rejects the text, so a bad
// vector fails loudly instead of feeding empty input to the primitives.
std::string octets(const json& hex) { return depuis_hex(hex.get<std::string>()).value(); }

// HKDF vectors are checked on the requested length as well as the bytes, HMAC on its tag, and AEAD
// in both directions: sealing the plaintext must give the expected box, and opening that box must
// give the plaintext back.
TEST(Chiffrement, VecteursDesNormes) {
  const auto v = vecteurs();
  for (const auto& c : v["hkdf"]) {
    EXPECT_EQ(en_hex(hkdf_sha256(octets(c["cle"]), octets(c["sel"]), octets(c["info"]), c["longueur"])), c["sortie"]);
  }
  for (const auto& c : v["hmac"]) EXPECT_EQ(en_hex(hmac_sha256(octets(c["cle"]), octets(c["message"]))), c["sortie"]);
  for (const auto& c : v["aead"]) {
    EXPECT_EQ(en_hex(sceller(octets(c["cle"]), octets(c["nonce"]), octets(c["contexte"]), octets(c["clair"]))),
              c["scelle"]);
    // value() throws if ouvrir refuses the expected box, so a vector that fails authentication
    // shows up as an error rather than as a wrong plaintext.
    EXPECT_EQ(en_hex(ouvrir(octets(c["cle"]), octets(c["nonce"]), octets(c["contexte"]), octets(c["scelle"])).value()),
              c["clair"]);
  }
}

// Follows the derivation chain in order: the device key from secret, code and device id, then the
// labelled subkeys of that key, then the login proof, and last one sealed channel message.
TEST(Chiffrement, VecteursDuProtocole) {
  const auto p = vecteurs()["protocole"];
  // Only the secret is hex-decoded; the invitation code and the device id go in as plain text.
  const auto cle = cle_appareil(octets(p["secret"]), p["code"].get<std::string>(), p["appareil"].get<std::string>());
  EXPECT_EQ(en_hex(cle), p["cle_appareil"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::rejoindre)), p["cle_rejoindre"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::defi)), p["cle_defi"]);
  // The connection and session keys also take the challenge bytes, so two logins with different
  // challenges get different keys from the same device key.
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::connexion, octets(p["defi"]))), p["cle_connexion"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::session, octets(p["defi"]))), p["cle_session"]);
  EXPECT_EQ(preuve_connexion(cle, p["pin_hash_hex"].get<std::string>(), p["mot_de_passe_hash_hex"].get<std::string>(),
                             p["defi"].get<std::string>(), p["appareil"].get<std::string>(),
                             p["identifiant"].get<std::string>()),
            p["preuve"]);
  const auto& canal = p["canal"];
  // The nonce is rebuilt from the direction and the counter alone, so both ends can compute it
  // without sending it.
  EXPECT_EQ(en_hex(nonce_compteur(Sens::telephone_vers_serveur, canal["compteur"])), canal["nonce"]);
  // Opens with the vector's own session key rather than the one derived above, so this check
  // covers the channel context and nonce on their own.
  EXPECT_EQ(
      en_hex(
          ouvrir(octets(p["cle_session"]), octets(canal["nonce"]), contextes::canal, octets(canal["scelle"])).value()),
      canal["clair"]);
}

// A genuine random-nonce box opens to its text; any single change (one flipped bit, another
// context, another key, or a box cut to 8 bytes) must make opening return empty.
TEST(Chiffrement, RienNeSOuvreAltere) {
  const auto cle = octets_aleatoires(OCTETS_CLE);
  const auto boite = sceller_aleatoire(cle, contextes::canal, R"({"ok":true})");
  EXPECT_EQ(ouvrir_aleatoire(cle, contextes::canal, boite).value(), R"({"ok":true})");
  auto alteree = boite;
  alteree[20] = static_cast<char>(alteree[20] ^ 1);
  EXPECT_FALSE(ouvrir_aleatoire(cle, contextes::canal, alteree));
  EXPECT_FALSE(ouvrir_aleatoire(cle, contextes::connexion, boite));
  EXPECT_FALSE(ouvrir_aleatoire(octets_aleatoires(OCTETS_CLE), contextes::canal, boite));
  EXPECT_FALSE(ouvrir_aleatoire(cle, contextes::canal, boite.substr(0, 8)));
}

}  // namespace
}  // namespace korvel::lan

// Over loopback, what a listener on the Wi-Fi could try with what it recorded or altered: every
// attempt is refused 401 with the French message, and nothing is written.
namespace korvel::lan {
namespace {

// Starts a real runtime on loopback with one account and one record, so each case drives it over
// HTTP with test phones.
class CanalRefus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads the fixture's atomic, so a case can move time forward while the server's
    // threads read it.
    runtime_ = std::make_unique<RuntimeLan>(OptionsRuntime{[this] { return maintenant_.load(); }, {}, "127.0.0.1"});
    // The account's hash fields are the literals that IDENTIFIANTS sends, and b1 is the record
    // every mutation overwrites.
    const json snapshot = {{"identifiant_paquet", "com.korvel.agence_immobiliere"},
                           {"comptes", json::array({{{"id", "c1"},
                                                     {"identifiant", "awa"},
                                                     {"role", "gestionnaire"},
                                                     {"actif", true},
                                                     {"sel_hex", "00"},
                                                     {"pin_hash_hex", "p"},
                                                     {"mot_de_passe_hash_hex", "m"}}})},
                           {"tables", {{"biens", json::array({{{"id", "b1"}, {"titre", "Villa"}}})}}}};
    // Port 0 lets the system pick a free port, whose number is read back and handed to demarrer.
    auto ecoute = posix::ecouter_tcp("127.0.0.1", 0);
    const auto statut = runtime_->demarrer(posix::port_local(ecoute.valeur()).valeur(), snapshot.dump(), nullptr);
    ASSERT_TRUE(statut.ok()) << statut.erreur();
    port_ = statut.valeur().port;
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
  test::Telephone telephone_connecte() {
    test::Telephone t(port_);
    t.inscrire(*runtime_, "awa");
    const auto r = t.connecter(IDENTIFIANTS);
    EXPECT_EQ(r.code, 200) << r.corps;
    return t;
  }

  // Sets b1's title to the op id, so the final title shows which mutation was the last one
  // applied.
  static std::string changement(const std::string& op) {
    return json({{"op_uuid", op}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", "b1"}, {"titre", op}}}})
        .dump();
  }

  const json IDENTIFIANTS = {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}};
  test::DossierDonnees dossier_;
  std::atomic<std::int64_t> maintenant_{1765584000000};
  std::unique_ptr<RuntimeLan> runtime_;
  std::uint16_t port_ = 0;
};

// Once one accepted mutation has set the baseline, each forged or replayed attempt must get 401
// with its code and a message, and must leave the revision, the change queue and the session count
// as they were.
TEST_F(CanalRefus, TableDesRefus) {
  auto a = telephone_connecte();
  auto b = telephone_connecte();
  // Sealed once and kept, because the reused-counter case sends exactly these bytes again.
  const auto accepte = a.sceller_requete("POST", "/api/wifi/mutate", changement("o1"));
  ASSERT_EQ(a.envoyer(accepte).code, 200);
  const auto revision = runtime_->statut().revision;
  const auto mutations = runtime_->copie_etat().file_modifications.size();

  struct Cas {
    const char* nom;
    std::function<test::Reponse()> essai;
    const char* code;
  };
  const Cas cas[] = {
      {"texte chiffré altéré",
       [&] {
         auto s = a.sceller_requete("POST", "/api/wifi/mutate", changement("o2"));
         s.corps[3] = static_cast<char>(s.corps[3] ^ 0x01);
         return a.envoyer(s);
       },
       "message_refuse"},
      {"compteur réutilisé", [&] { return a.envoyer(accepte); }, "message_refuse"},
      {"compteur revenu en arrière",
       [&] {
         // Both are sealed in counter order and the later one is sent first, so the earlier one
         // then arrives with a counter below one already accepted.
         const auto premiere = a.sceller_requete("POST", "/api/wifi/mutate", changement("o3"));
         const auto seconde = a.sceller_requete("GET", "/api/wifi/snapshot");
         EXPECT_EQ(a.envoyer(seconde).code, 200);
         return a.envoyer(premiere);
       },
       "message_refuse"},
      {"requête d'une autre session",
       [&] {
         auto s = a.sceller_requete("POST", "/api/wifi/mutate", changement("o4"));
         const auto autre = b.sceller_requete("GET", "/api/wifi/snapshot");
         // Keeps a's ciphertext but gives it the target that b sealed for b's own session.
         s.cible = autre.cible;
         return a.envoyer(s);
       },
       "message_refuse"},
      {"jeton d'une autre session dans le canal",
       [&] { return a.requete_session("POST", "/api/wifi/mutate", changement("o5"), "", b.jeton); }, "message_refuse"},
      {"défi expiré",
       [&] {
         test::Telephone t(port_);
         t.inscrire(*runtime_, "awa");
         // Moves the clock one millisecond past DUREE_DEFI_MS before the login, so the challenge
         // has outlived its lifetime when it is checked.
         t.avant_connexion = [&] { maintenant_ += DUREE_DEFI_MS + 1; };
         return t.connecter(IDENTIFIANTS);
       },
       "defi_invalide"},
      {"connexion rejouée",
       [&] {
         // Sends b's recorded login again, byte for byte; its challenge was already spent by b's
         // successful login.
         return test::requete(port_, "POST", b.derniere_connexion.cible, b.derniere_connexion.corps,
                              "Content-Type: application/octet-stream\r\n");
       },
       "defi_invalide"},
      {"mauvaise clé d'appareil",
       [&] {
         test::Telephone t(port_);
         t.inscrire(*runtime_, "awa");
         t.perdre_cle();
         return t.connecter(IDENTIFIANTS);
       },
       // The challenge comes sealed with the key the server holds: without it the phone cannot
       // even read it, and its login names none.
       "defi_invalide"},
      // Last: phone a's channel, already used, was opened with the key of a device that has
      // joined again since (with another key), which ends its sessions.
      {"session d'un appareil qui a rejoint de nouveau",
       [&] {
         // Gives a's device a new random key, as a fresh join would, while a's session still
         // relies on the old one.
         runtime_->modifier_etat([&](EtatPartage& etat) {
           for (auto& appareil : etat.appareils) {
             if (appareil.id == a.appareil()) appareil.cle = octets_aleatoires(OCTETS_CLE);
           }
         });
         return a.requete_session("POST", "/api/wifi/mutate", changement("o6"));
       },
       "message_refuse"},
  };
  for (const auto& c : cas) {
    // Counted anew before each case because a refused login must not add a session.
    const auto sessions = runtime_->statut().sessions.size();
    const auto r = c.essai();
    EXPECT_EQ(r.code, 401) << c.nom << " " << r.corps;
    const auto corps = r.json();
    EXPECT_EQ(corps.value("code", ""), c.code) << c.nom;
    EXPECT_FALSE(corps.value("erreur", "").empty()) << c.nom;
    EXPECT_EQ(runtime_->statut().revision, revision) << c.nom;
    EXPECT_EQ(runtime_->copie_etat().file_modifications.size(), mutations) << c.nom;
    EXPECT_EQ(runtime_->statut().sessions.size(), sessions) << c.nom;
  }
  // Only o1 ever reached the table: none of the refused mutations overwrote the title.
  EXPECT_EQ(runtime_->copie_etat().tables["biens"][0]["titre"], "o1");
}

}  // namespace
}  // namespace korvel::lan
