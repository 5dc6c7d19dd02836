// libFuzzer harness: arbitrary bytes as one request, fed in irregular pieces to the incremental
// reader, then routed against a fresh runtime holding a small snapshot (no socket, no asset store).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lan/requete_http.hpp"
#include "lan/routeur_lan.hpp"
#include "lan/runtime_lan.hpp"

namespace {

constexpr const char* SNAPSHOT =
    R"({"comptes":[{"id":"c1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p",)"
    R"("mot_de_passe_hash_hex":"m","premier_acces":true}],"invitations":[{"code":"123456","statut":"active",)"
    R"("collaborateur_id":"c1"}],"tables":{"biens":[{"id":"b1","version_enregistrement":3}]}})";

}  // namespace

// Without these variables there is no state file: the fuzzer never writes anywhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  korvel::lan::AnalyseurRequete analyseur;
  // Piece sizes come from the input itself so that split markers are explored too.
  std::size_t position = 0;
  std::size_t morceau = taille == 0 ? 1 : (static_cast<std::size_t>(donnees[0]) % 7) + 1;
  while (position < taille && analyseur.etat() != korvel::lan::AnalyseurRequete::Etat::Complete &&
         analyseur.etat() != korvel::lan::AnalyseurRequete::Etat::Rejetee) {
    (void)analyseur.ajouter(octets.substr(position, morceau));
    position += morceau;
    morceau = morceau * 3 % 4096 + 1;
  }
  analyseur.clore_corps();
  if (analyseur.etat() == korvel::lan::AnalyseurRequete::Etat::Complete) {
    // A fresh runtime per input keeps runs independent and memory flat.
    korvel::lan::RuntimeLan runtime(korvel::lan::OptionsRuntime{[] { return std::int64_t{1765584000000}; }, {}});
    (void)runtime.maj_snapshot(SNAPSHOT);
    auto reponse = korvel::lan::router_lan(runtime, nullptr, analyseur.requete());
    (void)korvel::lan::serialiser(reponse);
  }
  return 0;
}
