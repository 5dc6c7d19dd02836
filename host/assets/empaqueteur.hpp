#pragma once
// Build-time packing of the web build into the asset store.

#include <filesystem>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace korvel::actifs {

struct EntreePaquet {
  std::string cle;
  std::uint64_t decalage;
  std::uint64_t taille_compressee;
  std::uint64_t taille;
};

struct Paquet {
  std::vector<EntreePaquet> entrees;  // sorted by key
  std::string donnees;                // compressed contents, each identical content once
  std::uint64_t taille_non_compressee = 0;
};

/** Packs every file under the folder, keyed by its relative path with a leading "/". */
[[nodiscard]] Resultat<Paquet> empaqueter(const std::filesystem::path& dossier);

/** C++ source declaring the entry table of a packed store (its data block comes from assembly). */
[[nodiscard]] std::string source_table(const Paquet& paquet);

/** Assembly source that includes the data block file as read-only data. */
[[nodiscard]] std::string source_donnees(const std::filesystem::path& fichier_donnees);

}  // namespace korvel::actifs
