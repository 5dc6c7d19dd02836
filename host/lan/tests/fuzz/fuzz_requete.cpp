// libFuzzer harness: arbitrary bytes as one request, fed in irregular pieces to the incremental
// reader, then routed (no socket, no asset store) against one runtime that lives as long as the
// process. Each input starts from the same shared state, of which only what the previous input
// changed is put back: a new runtime per input (its writer thread, its random keys, the snapshot's
// parse) cost many times more than the request itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "etat_fuzz.hpp"
#include "lan/requete_http.hpp"
#include "lan/routeur_lan.hpp"
#include "lan/runtime_lan.hpp"

namespace {

// Every so many inputs the whole state is compared with the model, so a change the partial reset
// misses cannot make runs depend on the inputs before them.
constexpr unsigned VERIFICATION_PERIODE = 512;

struct Banc {
  korvel::lan::RuntimeLan runtime{korvel::lan::OptionsRuntime{[] { return korvel::lan::fuzz::MAINTENANT; }, {}}};
  korvel::lan::EtatPartage modele = korvel::lan::fuzz::etat_fuzz();
  unsigned entrees = 0;
  Banc() {
    runtime.modifier_etat([this](korvel::lan::EtatPartage& etat) { etat = modele; });
  }
};

Banc& banc() {
  static Banc instance;
  return instance;
}

}  // namespace

// Without these variables there is no state file: the fuzzer never writes anywhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  (void)banc();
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
  if (analyseur.etat() != korvel::lan::AnalyseurRequete::Etat::Complete) return 0;
  auto& b = banc();
  b.runtime.modifier_etat([&b](korvel::lan::EtatPartage& etat) {
    korvel::lan::fuzz::retablir(etat, b.modele);
    if (b.entrees++ % VERIFICATION_PERIODE == 0 && !korvel::lan::fuzz::etats_egaux(etat, b.modele)) std::abort();
  });
  auto reponse = korvel::lan::router_lan(b.runtime, nullptr, analyseur.requete());
  const auto texte = korvel::lan::serialiser(reponse);
  // One head, ended once, right before the body: nothing from the request splits the answer.
  const bool corps_envoye = !reponse.sans_corps && reponse.code != 304;
  const auto fin_tete = texte.find("\r\n\r\n");
  if (!texte.starts_with("HTTP/1.1 ") || reponse.code < 200 || reponse.code > 599 || fin_tete == std::string::npos ||
      fin_tete + 4 != texte.size() - (corps_envoye ? reponse.corps.size() : 0)) {
    std::abort();
  }
  // The API's answers are JSON, including the snapshot, which is assembled as text.
  if (reponse.type == korvel::lan::TYPE_JSON && corps_envoye && !nlohmann::json::accept(reponse.corps)) std::abort();
  return 0;
}
