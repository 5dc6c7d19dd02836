// Writes the state file given as argument over and over, each time with the next revision after
// the one it holds, until it is killed. Prints one line once the first write is done, so the test
// killing it knows the writes have begun.

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "etat_numerote.hpp"
#include "lan/fichier_etat.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path chemin(argv[1]);
  const auto existant = korvel::lan::lire_fichier_etat(chemin);
  std::uint64_t revision = existant ? existant->revision : 0;
  bool annonce = false;
  for (;;) {
    ++revision;
    if (!korvel::lan::ecrire_fichier_etat(chemin, korvel::lan::test::texte_etat_numerote(revision))) return 1;
    if (!annonce) {
      std::puts("pret");
      std::fflush(stdout);
      annonce = true;
    }
  }
}
