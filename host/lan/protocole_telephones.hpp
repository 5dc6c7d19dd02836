#pragma once
// The server's side of the phones' protocol (README.md, "The phones' protocol"): the device key
// from an invitation's secret, the login proof, the session key and the sealed messages. The same
// labels and layouts as web/lan/chiffrement.ts; both are checked against
// web/lan/vecteurs-chiffrement.json.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::lan {

namespace libelles {
inline constexpr std::string_view appareil = "korvel-lan/appareil";
inline constexpr std::string_view rejoindre = "korvel-lan/rejoindre";
inline constexpr std::string_view defi = "korvel-lan/defi";
inline constexpr std::string_view connexion = "korvel-lan/connexion";
inline constexpr std::string_view session = "korvel-lan/session";
inline constexpr std::string_view preuve = "korvel-lan/preuve";
inline constexpr std::string_view reponse = "korvel-lan/reponse";
}  // namespace libelles

namespace contextes {
inline constexpr std::string_view rejoindre = "rejoindre";
inline constexpr std::string_view rejoindre_reponse = "rejoindre/reponse";
inline constexpr std::string_view defi = "defi/reponse";
inline constexpr std::string_view connexion = "connexion";
inline constexpr std::string_view connexion_reponse = "connexion/reponse";
inline constexpr std::string_view canal = "canal";
}  // namespace contextes

/** Directions of a session's counter nonces. */
enum class Sens : std::uint32_t { telephone_vers_serveur = 0, serveur_vers_telephone = 1 };

/** The key of one device: HKDF of the invitation's secret, bound to its code and the device's id. */
[[nodiscard]] std::string cle_appareil(std::string_view secret, std::string_view code, std::string_view appareil);

/** A key for one use of the device key; `sel` is the login challenge's bytes where there is one. */
[[nodiscard]] std::string cle_derivee(std::string_view cle, std::string_view libelle, std::string_view sel = {});

/** The login proof in hexadecimal; `defi` and the digests as their hexadecimal texts. */
[[nodiscard]] std::string preuve_connexion(std::string_view cle, std::string_view pin_hash,
                                           std::string_view mot_de_passe_hash, std::string_view defi,
                                           std::string_view appareil, std::string_view identifiant);

[[nodiscard]] std::string nonce_compteur(Sens sens, std::uint64_t compteur);

/** A one-off message: a random nonce, then the sealed bytes. */
[[nodiscard]] std::string sceller_aleatoire(std::string_view cle, std::string_view contexte, std::string_view clair);
[[nodiscard]] std::optional<std::string> ouvrir_aleatoire(std::string_view cle, std::string_view contexte,
                                                          std::string_view boite);

}  // namespace korvel::lan
