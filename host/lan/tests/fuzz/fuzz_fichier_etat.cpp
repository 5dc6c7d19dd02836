// libFuzzer harness for the state file's loader: arbitrary bytes as wifi_state.json, read and laid
// over a state as a start-up does. Whatever was read must write back to a file that reads as the
// same content, and the restored state keeps only active sessions, a bounded list of operation
// ids and a revision that never went back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "etat_fuzz.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/fichier_etat.hpp"

namespace {

using korvel::lan::EtatPartage;
using nlohmann::json;

void exiger(bool condition) {
  if (!condition) std::abort();
}

const EtatPartage& modele() {
  static const EtatPartage etat = korvel::lan::fuzz::etat_fuzz();
  return etat;
}

std::string ecrire(const korvel::lan::EtatSauvegarde& sauvegarde) {
  return json(sauvegarde).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  (void)modele();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
  const auto sauvegarde = korvel::lan::lire_etat_sauvegarde(octets);
  if (!sauvegarde) return 0;

  // What is written reads back as itself.
  const auto texte = ecrire(*sauvegarde);
  const auto relue = korvel::lan::lire_etat_sauvegarde(texte);
  exiger(relue.has_value() && ecrire(*relue) == texte);
  exiger(relue->sessions.size() == sauvegarde->sessions.size() && relue->revision == sauvegarde->revision);

  auto etat = modele();
  const auto revision = etat.revision;
  const bool elague = korvel::lan::restaurer_sauvegarde(etat, *sauvegarde, korvel::lan::fuzz::MAINTENANT);
  exiger(etat.revision == std::max(revision, sauvegarde->revision));
  exiger(etat.applied_op_uuids.size() <= korvel::lan::OPERATIONS_APPLIQUEES_MAX);
  exiger(relue->secret_sels == sauvegarde->secret_sels);
  exiger(elague == (etat.sessions.size() != sauvegarde->sessions.size() || sauvegarde->secret_sels.empty()));
  exiger(sauvegarde->secret_sels.empty() || etat.secret_sels == sauvegarde->secret_sels);
  for (const auto& session : etat.sessions) exiger(korvel::lan::session_active(session, korvel::lan::fuzz::MAINTENANT));
  // Restored sessions are forgotten only once ended: none of them is now.
  exiger(!korvel::lan::oublier_sessions_terminees(etat, korvel::lan::fuzz::MAINTENANT));
  return 0;
}
