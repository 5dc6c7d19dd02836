// The phones' protocol against web/lan/vecteurs-chiffrement.json, the vectors the web side checks
// itself against too: the standards' own (RFC 5869, 4231, 8439) and the protocol's derivations.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "lan/chiffrement.hpp"
#include "lan/protocole_telephones.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

json vecteurs() {
  std::ifstream flux(KORVEL_VECTEURS_CHIFFREMENT);
  return json::parse(flux);
}

std::string octets(const json& hex) { return depuis_hex(hex.get<std::string>()).value(); }

TEST(Chiffrement, VecteursDesNormes) {
  const auto v = vecteurs();
  for (const auto& c : v["hkdf"]) {
    EXPECT_EQ(en_hex(hkdf_sha256(octets(c["cle"]), octets(c["sel"]), octets(c["info"]), c["longueur"])), c["sortie"]);
  }
  for (const auto& c : v["hmac"]) EXPECT_EQ(en_hex(hmac_sha256(octets(c["cle"]), octets(c["message"]))), c["sortie"]);
  for (const auto& c : v["aead"]) {
    EXPECT_EQ(en_hex(sceller(octets(c["cle"]), octets(c["nonce"]), octets(c["contexte"]), octets(c["clair"]))),
              c["scelle"]);
    EXPECT_EQ(en_hex(ouvrir(octets(c["cle"]), octets(c["nonce"]), octets(c["contexte"]), octets(c["scelle"])).value()),
              c["clair"]);
  }
}

TEST(Chiffrement, VecteursDuProtocole) {
  const auto p = vecteurs()["protocole"];
  const auto cle = cle_appareil(octets(p["secret"]), p["code"].get<std::string>(), p["appareil"].get<std::string>());
  EXPECT_EQ(en_hex(cle), p["cle_appareil"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::rejoindre)), p["cle_rejoindre"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::defi)), p["cle_defi"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::connexion, octets(p["defi"]))), p["cle_connexion"]);
  EXPECT_EQ(en_hex(cle_derivee(cle, libelles::session, octets(p["defi"]))), p["cle_session"]);
  EXPECT_EQ(preuve_connexion(cle, p["pin_hash_hex"].get<std::string>(), p["mot_de_passe_hash_hex"].get<std::string>(),
                             p["defi"].get<std::string>(), p["appareil"].get<std::string>(),
                             p["identifiant"].get<std::string>()),
            p["preuve"]);
  const auto& canal = p["canal"];
  EXPECT_EQ(en_hex(nonce_compteur(Sens::telephone_vers_serveur, canal["compteur"])), canal["nonce"]);
  EXPECT_EQ(en_hex(ouvrir(octets(p["cle_session"]), octets(canal["nonce"]), contextes::canal, octets(canal["scelle"]))
                       .value()),
            canal["clair"]);
}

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
