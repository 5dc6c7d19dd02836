// Replays fuzz corpora without libFuzzer, so the ordinary tests run every kept input through the
// same harness: each argument is a file or a folder of files. A harness aborts on a broken rule.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

int main(int argc, char** argv) {
  (void)LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> fichiers;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path chemin(argv[i]);
    if (std::filesystem::is_directory(chemin)) {
      for (const auto& entree : std::filesystem::directory_iterator(chemin)) {
        if (entree.is_regular_file()) fichiers.push_back(entree.path());
      }
    } else {
      fichiers.push_back(chemin);
    }
  }
  std::sort(fichiers.begin(), fichiers.end());
  if (fichiers.empty()) {
    std::cerr << "Aucune entrée à rejouer.\n";
    return 1;
  }
  for (const auto& fichier : fichiers) {
    std::ifstream flux(fichier, std::ios::binary);
    const std::vector<char> octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
  }
  std::cout << fichiers.size() << " entrées rejouées\n";
  return 0;
}
