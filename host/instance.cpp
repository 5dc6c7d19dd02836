#include "instance.hpp"

#include <cstdint>

namespace korvel {

std::string identifiant_instance(std::string_view identifiant, std::string_view dossier_profil,
                                 bool profil_par_defaut) {
  if (profil_par_defaut) return std::string(identifiant);
  // FNV-1a: stable from one build and one machine to the next, which std::hash does not promise.
  std::uint64_t empreinte = 14695981039346656037ULL;
  for (const char c : dossier_profil) {
    empreinte ^= static_cast<unsigned char>(c);
    empreinte *= 1099511628211ULL;
  }
  constexpr std::string_view CHIFFRES = "0123456789abcdef";
  std::string suffixe = ".profil_";
  for (int decalage = 60; decalage >= 0; decalage -= 4) {
    suffixe += CHIFFRES[static_cast<std::size_t>((empreinte >> static_cast<unsigned>(decalage)) & 0xFU)];
  }
  return std::string(identifiant) + suffixe;
}

}  // namespace korvel
