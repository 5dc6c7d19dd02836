/*
 * Derives the phones' keys with HKDF, builds the login proof with HMAC, and frames nonces and
 * one-off sealed messages around the primitives of chiffrement.hpp. Texts joined into a derivation
 * are separated by "/".
 */
#include "lan/protocole_telephones.hpp"

#include "lan/chiffrement.hpp"

namespace korvel::lan {

std::string cle_appareil(std::string_view secret, std::string_view code, std::string_view appareil) {
  return hkdf_sha256(secret, libelles::appareil, std::string(code) + "/" + std::string(appareil));
}

std::string cle_derivee(std::string_view cle, std::string_view libelle, std::string_view sel) {
  return hkdf_sha256(cle, sel, libelle);
}

std::string preuve_connexion(std::string_view cle, std::string_view pin_hash, std::string_view mot_de_passe_hash,
                             std::string_view defi, std::string_view appareil, std::string_view identifiant) {
  // The MAC key depends on both stored digests, so a change to either the PIN or the password
  // changes every proof.
  const auto cle_mac = hkdf_sha256(cle, std::string(pin_hash) + "/" + std::string(mot_de_passe_hash), libelles::preuve);
  return en_hex(hmac_sha256(cle_mac, std::string(defi) + "/" + std::string(appareil) + "/" + std::string(identifiant)));
}

std::string nonce_compteur(Sens sens, std::uint64_t compteur) {
  std::string nonce(OCTETS_NONCE, '\0');
  const auto direction = static_cast<std::uint32_t>(sens);
  // Big-endian: the direction on 4 bytes, then the counter on 8.
  for (std::size_t i = 0; i < 4; ++i) nonce[i] = static_cast<char>((direction >> (24 - 8 * i)) & 0xFFU);
  // Example: serveur_vers_telephone with counter 5 gives 00 00 00 01, then seven zero bytes, then
  // 05.
  for (std::size_t i = 0; i < 8; ++i) nonce[4 + i] = static_cast<char>((compteur >> (56 - 8 * i)) & 0xFFU);
  return nonce;
}

std::string sceller_aleatoire(std::string_view cle, std::string_view contexte, std::string_view clair) {
  auto boite = octets_aleatoires(OCTETS_NONCE);
  boite += sceller(cle, boite, contexte, clair);
  return boite;
}

std::optional<std::string> ouvrir_aleatoire(std::string_view cle, std::string_view contexte, std::string_view boite) {
  // A box shorter than a nonce is refused here; any longer one is left to ouvrir to accept or
  // reject.
  if (boite.size() < OCTETS_NONCE) return std::nullopt;
  return ouvrir(cle, boite.substr(0, OCTETS_NONCE), contexte, boite.substr(OCTETS_NONCE));
}

}  // namespace korvel::lan
