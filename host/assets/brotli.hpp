#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"

namespace korvel::actifs {

/** Decompresses a whole Brotli stream whose decompressed size is known in advance. */
[[nodiscard]] Resultat<std::string> decompresser_brotli(std::span<const std::uint8_t> compresse, std::uint64_t taille);

/** Compresses at the highest quality: done once, at build time. */
[[nodiscard]] Resultat<std::string> compresser_brotli(std::string_view contenu);

}  // namespace korvel::actifs
