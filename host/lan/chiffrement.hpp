#pragma once
// The standard pieces of the phones' protocol, from OpenSSL: HKDF-SHA-256, HMAC-SHA-256 and the
// ChaCha20-Poly1305 AEAD (RFC 8439: 32-byte key, 12-byte nonce, 16-byte tag after the
// ciphertext). Keys, nonces and texts are raw bytes in std::string; nothing here is home-made.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::lan {

inline constexpr std::size_t OCTETS_CLE = 32;
inline constexpr std::size_t OCTETS_NONCE = 12;
inline constexpr std::size_t OCTETS_ETIQUETTE_AEAD = 16;

/** HKDF-SHA-256 (RFC 5869) of `longueur` bytes; an empty salt is the standard's zero salt. */
[[nodiscard]] std::string hkdf_sha256(std::string_view cle, std::string_view sel, std::string_view info,
                                      std::size_t longueur = OCTETS_CLE);

/** HMAC-SHA-256 (RFC 2104), 32 bytes. */
[[nodiscard]] std::string hmac_sha256(std::string_view cle, std::string_view message);

/** The ciphertext followed by its tag; `cle` 32 bytes, `nonce` 12 bytes. */
[[nodiscard]] std::string sceller(std::string_view cle, std::string_view nonce, std::string_view donnees_associees,
                                  std::string_view clair);

/** The plain text, or nothing when the tag does not match (altered text, wrong key or nonce). */
[[nodiscard]] std::optional<std::string> ouvrir(std::string_view cle, std::string_view nonce,
                                                std::string_view donnees_associees, std::string_view scelle);

/** `nombre` bytes from the system's random source. */
[[nodiscard]] std::string octets_aleatoires(std::size_t nombre);

/** Lowercase hexadecimal, two digits per byte. */
[[nodiscard]] std::string en_hex(std::string_view octets);

/** The bytes of a hexadecimal text (either case), or nothing when it is not one. */
[[nodiscard]] std::optional<std::string> depuis_hex(std::string_view hex);

}  // namespace korvel::lan
