// korvel-empaqueteur <web build folder> <output folder>: writes the store's data block, its entry
// table and the assembly that embeds the block. Files are only rewritten when their content
// changes, so an unchanged web build does not relink the executables.

#include <fstream>
#include <iostream>
#include <iterator>

#include "assets/empaqueteur.hpp"

namespace {

bool ecrire_si_different(const std::filesystem::path& chemin, const std::string& contenu) {
  {
    std::ifstream existant(chemin, std::ios::binary);
    if (existant && std::string(std::istreambuf_iterator<char>(existant), {}) == contenu) return true;
  }
  std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
  flux << contenu;
  return static_cast<bool>(flux);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage : korvel-empaqueteur <dossier web construit> <dossier de sortie>\n";
    return 2;
  }
  const std::filesystem::path dossier_web = argv[1];
  const std::filesystem::path sortie = argv[2];
  auto paquet = korvel::actifs::empaqueter(dossier_web);
  if (!paquet) {
    std::cerr << paquet.erreur() << "\n";
    return 1;
  }
  std::filesystem::create_directories(sortie);
  const auto donnees = std::filesystem::absolute(sortie / "magasin.bin");
  const bool ok = ecrire_si_different(donnees, paquet.valeur().donnees) &&
                  ecrire_si_different(sortie / "magasin_table.cpp", korvel::actifs::source_table(paquet.valeur())) &&
                  ecrire_si_different(sortie / "magasin_donnees.S", korvel::actifs::source_donnees(donnees));
  if (!ok) {
    std::cerr << "Écriture impossible dans " << sortie << "\n";
    return 1;
  }
  std::cout << "Magasin d'actifs : " << paquet.valeur().entrees.size() << " clés, "
            << paquet.valeur().taille_non_compressee << " octets -> " << paquet.valeur().donnees.size()
            << " octets compressés\n";
  return 0;
}
