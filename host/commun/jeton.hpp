#pragma once
// Session tokens: 64 lowercase hexadecimal digits, four SipHash-1-3 blocks keyed from the system's
// random source over (time, process-wide counter, block index).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel::commun {

/** Two 64-bit keys from the system's random source. */
[[nodiscard]] std::array<std::uint64_t, 2> cles_aleatoires();

[[nodiscard]] std::uint64_t siphash13(const std::array<std::uint64_t, 2>& cle, std::string_view message);

/** A new token for the given time in milliseconds. */
[[nodiscard]] std::string nouveau_jeton(std::int64_t maintenant_ms);

/** SHA-256 of `message`. */
[[nodiscard]] std::array<std::uint8_t, 32> sha256(std::string_view message);

/**
 * What the state file keeps of a token: its SHA-256 in lowercase hexadecimal (64 characters), so
 * that reading the file does not give a working token.
 */
[[nodiscard]] std::string empreinte_jeton(std::string_view jeton);

/**
 * Equality of two secrets in time that depends only on their length: texts of different lengths
 * differ, others are compared byte by byte without early exit.
 */
[[nodiscard]] bool egal_temps_constant(std::string_view a, std::string_view b);

}  // namespace korvel::commun
