// libFuzzer harness for the change intake: a few change bodies in a row, each sent under one of the
// known sessions (accounts of every role, revoked, expired, idle, orphaned), parsed as the router
// parses them and handed to the intake against stores with versions. After each change the state
// must say what the answer said: an accepted change raised the revision by one and is queued once,
// a replay or a refusal left the stores, the queue and the revision as they were.
//
// Input: pieces separated by a NUL byte; a piece's first byte picks the session, the rest is the body.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "etat_fuzz.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/formats.hpp"
#include "lan/routeur_lan.hpp"

namespace {

using korvel::lan::EtatPartage;
using nlohmann::json;

constexpr std::size_t CHANGEMENTS_MAX = 8;

void exiger(bool condition) {
  if (!condition) std::abort();
}

const EtatPartage& modele() {
  static const EtatPartage etat = korvel::lan::fuzz::etat_fuzz();
  return etat;
}

/** Every index of record positions points at a record of that id, the first one holding it. */
void verifier_positions(const EtatPartage& etat) {
  for (const auto& [table, positions] : etat.positions) {
    const auto trouvee = etat.tables.find(table);
    exiger(trouvee != etat.tables.end() && trouvee->second.is_array());
    const auto& liste = trouvee->second.get_ref<const json::array_t&>();
    for (const auto& [id, i] : positions) {
      exiger(i < liste.size() && korvel::lan::texte_egal(liste[i], "id", id));
      for (std::size_t j = 0; j < i; ++j) exiger(!korvel::lan::texte_egal(liste[j], "id", id));
    }
  }
}

/** The records of `table` whose id is `id`. */
std::size_t compter(const EtatPartage& etat, const std::string& table, const std::string& id) {
  const auto trouvee = etat.tables.find(table);
  if (trouvee == etat.tables.end() || !trouvee->second.is_array()) return 0;
  const auto& liste = trouvee->second.get_ref<const json::array_t&>();
  return static_cast<std::size_t>(
      std::count_if(liste.begin(), liste.end(), [&](const json& r) { return korvel::lan::texte_egal(r, "id", id); }));
}

void changer(EtatPartage& etat, std::string_view morceau) {
  const auto& session = korvel::lan::fuzz::SESSIONS_FUZZ[morceau.empty() ? 0
                                                                         : static_cast<unsigned char>(morceau[0]) %
                                                                               korvel::lan::fuzz::NOMBRE_SESSIONS_FUZZ];
  const std::string corps_texte(morceau.empty() ? morceau : morceau.substr(1));
  auto corps = korvel::lan::corps_json(corps_texte);
  const auto demande = corps.get<korvel::lan::DemandeMutation>();

  const auto revision = etat.revision;
  const auto file = etat.file_modifications.size();
  const auto tables = etat.tables;
  const auto tombstones = etat.tombstones;
  const auto operations = etat.applied_op_uuids;

  auto reponse = korvel::lan::muter(etat, session.jeton, std::move(corps), korvel::lan::fuzz::MAINTENANT);
  exiger(reponse.corps.is_object());
  (void)reponse.corps.dump(-1, ' ', false, json::error_handler_t::replace);
  verifier_positions(etat);

  const bool accepte = reponse.code == 200 && !reponse.corps.contains("idempotent");
  if (!accepte) {
    // A refusal or a replay leaves no trace but the session's activity.
    exiger(etat.revision == revision && etat.file_modifications.size() == file && etat.tables == tables &&
           etat.tombstones == tombstones && etat.applied_op_uuids == operations && !reponse.sauvegarder);
    if (reponse.code == 200) {
      exiger(std::find(operations.begin(), operations.end(), demande.op_uuid) != operations.end());
    } else {
      exiger(!reponse.corps.value("ok", true) && !reponse.corps.value("code", std::string()).empty() &&
             !reponse.corps.value("erreur", std::string()).empty());
    }
    return;
  }
  // Accepted: one more revision, queued once, its id remembered, the store showing it.
  exiger(etat.revision == revision + 1 && etat.file_modifications.size() == file + 1 && reponse.sauvegarder);
  exiger(reponse.corps.value("revision", std::uint64_t{0}) == etat.revision);
  exiger(etat.applied_op_uuids.back() == demande.op_uuid);
  exiger(std::find(operations.begin(), operations.end(), demande.op_uuid) == operations.end());
  exiger(etat.tables_autorisees.contains(demande.table));
  const auto& queue = etat.file_modifications.back();
  exiger(queue.op_uuid == demande.op_uuid && queue.table == demande.table && queue.type == demande.type);
  if (demande.type == "upsert") {
    const auto& record = reponse.corps.at("record");
    const auto id = record.at("id").get<std::string>();
    const auto version = record.at("version_enregistrement").get<std::int64_t>();
    exiger(queue.record == record && compter(etat, demande.table, id) >= 1);
    // A new record starts at 1; a known one goes one past the higher of its version and the base
    // the client saw, and a client that saw an older version is refused unless it forces.
    const auto avant = tables.find(demande.table);
    const json* existant = nullptr;
    if (avant != tables.end() && avant->second.is_array()) {
      for (const auto& r : avant->second) {
        if (korvel::lan::texte_egal(r, "id", id)) {
          existant = &r;
          break;
        }
      }
    }
    if (existant == nullptr) {
      exiger(version == 1);
    } else {
      const auto stockee =
          korvel::lan::entier_positif(korvel::lan::champ(*existant, "version_enregistrement")).value_or(1);
      exiger(demande.force || !demande.base_version || *demande.base_version >= stockee);
      const auto plus_grande = std::max(stockee, demande.base_version.value_or(0));
      exiger(version == (plus_grande == std::numeric_limits<std::int64_t>::max() ? plus_grande : plus_grande + 1));
    }
  } else {
    exiger(demande.type == "delete" && compter(etat, demande.table, demande.id) == 0);
    exiger(etat.tombstones.is_array() && korvel::lan::texte_egal(etat.tombstones.back(), "id", demande.id));
  }
}

}  // namespace

// Without these variables there is no state file: the fuzzer never writes anywhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  (void)modele();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view reste(reinterpret_cast<const char*>(donnees), taille);
  // One working state for the whole run, put back to the model before each input; now and then
  // compared whole with it, so that runs never depend on the inputs before them.
  static EtatPartage etat = modele();
  static unsigned entrees = 0;
  korvel::lan::fuzz::retablir(etat, modele());
  if (entrees++ % 512 == 0 && !korvel::lan::fuzz::etats_egaux(etat, modele())) std::abort();
  for (std::size_t n = 0; n < CHANGEMENTS_MAX; ++n) {
    const auto fin = reste.find('\0');
    changer(etat, reste.substr(0, fin));
    if (fin == std::string_view::npos) break;
    reste.remove_prefix(fin + 1);
  }
  return 0;
}
