#pragma once
// Texts of URLs and query strings: percent-decoding, UTF-8 repair, decimal numbers and the value
// of one parameter. The LAN server reads its requests with them, and so does the window's file
// endpoint.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::commun {

/** "+" as a space, "%XX" as its byte, any other "%" kept; then invalid UTF-8 replaced. */
[[nodiscard]] std::string decoder_chemin(std::string_view texte);

/** Replaces every invalid UTF-8 sequence by U+FFFD. */
[[nodiscard]] std::string utf8_valide(std::string_view octets);

/** Decimal digits only (at most 19, so no overflow); anything else, or nothing, is absent. */
[[nodiscard]] std::optional<std::uint64_t> entier_decimal(std::string_view texte);

/** Value of the first "cle=valeur" part of a query string, decoded like a path; "" when absent. */
[[nodiscard]] std::string parametre_requete(std::string_view chaine, std::string_view cle);

}  // namespace korvel::commun
