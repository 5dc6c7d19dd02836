#include "assets/empaqueteur.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "assets/brotli.hpp"

namespace korvel::actifs {

namespace {

Resultat<std::string> lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return Erreur{"Lecture impossible : " + chemin.string()};
  return std::string(std::istreambuf_iterator<char>(flux), {});
}

/** A key as a C++ string literal: keys are plain relative paths, escaped anyway. */
std::string litteral(std::string_view texte) {
  std::string sortie = "\"";
  for (const char c : texte) {
    if (c == '"' || c == '\\') sortie += '\\';
    sortie += c;
  }
  return sortie + "\"";
}

}  // namespace

Resultat<Paquet> empaqueter(const std::filesystem::path& dossier) {
  std::error_code code;
  if (!std::filesystem::is_directory(dossier, code)) {
    return Erreur{"Dossier de construction web introuvable : " + dossier.string()};
  }

  std::vector<std::filesystem::path> fichiers;
  for (const auto& element : std::filesystem::recursive_directory_iterator(dossier)) {
    if (element.is_regular_file()) fichiers.push_back(element.path());
  }

  Paquet paquet;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> deja_stocke;  // content -> (offset, size)
  for (const auto& fichier : fichiers) {
    auto contenu = lire_fichier(fichier);
    if (!contenu) return Erreur{contenu.erreur()};
    std::string cle = "/";
    cle += std::filesystem::relative(fichier, dossier).generic_string();
    paquet.taille_non_compressee += contenu.valeur().size();

    auto [position, nouveau] = deja_stocke.try_emplace(contenu.valeur());
    if (nouveau) {
      auto compresse = compresser_brotli(contenu.valeur());
      if (!compresse) return Erreur{compresse.erreur()};
      position->second = {paquet.donnees.size(), compresse.valeur().size()};
      paquet.donnees += compresse.valeur();
    }
    paquet.entrees.push_back({cle, position->second.first, position->second.second, contenu.valeur().size()});
  }
  std::sort(paquet.entrees.begin(), paquet.entrees.end(), [](const auto& a, const auto& b) { return a.cle < b.cle; });
  return paquet;
}

std::string source_table(const Paquet& paquet) {
  std::ostringstream sortie;
  sortie << "// Generated at build time from the web build. Do not edit.\n"
            "#include \"assets/magasin_actifs.hpp\"\n\n"
            "extern \"C\" const std::uint8_t korvel_magasin_donnees[];\n\n"
            "namespace korvel::actifs {\n\n"
            "namespace {\n"
            "constexpr EntreeActif ENTREES[] = {\n";
  for (const auto& entree : paquet.entrees) {
    sortie << "    {" << litteral(entree.cle) << ", " << entree.decalage << "u, " << entree.taille_compressee << "u, "
           << entree.taille << "u},\n";
  }
  sortie << "};\n";
  sortie << "constexpr std::size_t TAILLE_DONNEES = " << paquet.donnees.size() << "u;\n";
  sortie << "}  // namespace\n\n"
            "const MagasinActifs& magasin_integre() {\n"
            "  static const MagasinActifs magasin(ENTREES,\n"
            "      std::span<const std::uint8_t>(korvel_magasin_donnees, TAILLE_DONNEES));\n"
            "  return magasin;\n"
            "}\n\n"
            "}  // namespace korvel::actifs\n";
  return sortie.str();
}

std::string source_donnees(const std::filesystem::path& fichier_donnees) {
  const std::string tete =
      "/* Generated at build time: the compressed contents of the asset store. */\n"
      "    .section .rodata\n"
      "    .global korvel_magasin_donnees\n"
      "    .type korvel_magasin_donnees, @object\n"
      "    .balign 16\n"
      "korvel_magasin_donnees:\n";
  return tete + "    .incbin \"" + fichier_donnees.generic_string() +
         "\"\n"
         "    .byte 0\n"
         "    .size korvel_magasin_donnees, . - korvel_magasin_donnees\n"
         "    .section .note.GNU-stack,\"\",@progbits\n";
}

}  // namespace korvel::actifs
