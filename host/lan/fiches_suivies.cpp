/*
 * Keeps each module store as a JSON array of records with an id-to-position cache per table, and
 * notes the revision of every write and removal. ecrire_fiche and retirer_fiche change a store and
 * record the change. repartir_suivi resets the tracking after a store is replaced whole.
 * membres_changes_depuis then builds, as raw JSON text, only the records and removals newer than a
 * phone's revision, or refuses when the tracking does not reach back that far.
 */
#include "lan/fiches_suivies.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "lan/formats.hpp"
#include "lan/limites.hpp"

namespace korvel::lan {

namespace {

using nlohmann::json;

// Compact output; invalid UTF-8 is replaced rather than throwing, so one bad string cannot abort a
// whole snapshot.
std::string texte(const json& valeur) { return valeur.dump(-1, ' ', false, json::error_handler_t::replace); }

// Creates the table when absent; a non-array value becomes an empty array, and its cached
// positions are dropped because they no longer match.
json::array_t& liste_de(EtatPartage& etat, const std::string& table) {
  auto& valeur = etat.tables[table];
  if (!valeur.is_array()) {
    valeur = json::array();
    etat.positions.erase(table);
  }
  return valeur.get_ref<json::array_t&>();
}

}  // namespace

// The cache is filled only when it is first created. Afterwards it is trusted as is, so every
// caller that shifts records must erase it. try_emplace keeps the first record of a duplicated id,
// and records without a string id are skipped.
std::unordered_map<std::string, std::size_t>& positions_table(EtatPartage& etat, const std::string& table,
                                                              const json::array_t& liste) {
  const auto [position, nouvelle] = etat.positions.try_emplace(table);
  if (nouvelle) {
    for (std::size_t i = 0; i < liste.size(); ++i) {
      if (const auto& id = champ(liste[i], "id"); id.is_string()) {
        position->second.try_emplace(id.get<std::string>(), i);
      }
    }
  }
  return position->second;
}

void ecrire_fiche(EtatPartage& etat, const std::string& table, json fiche, std::uint64_t revision) {
  const auto* id = champ(fiche, "id").get_ptr<const std::string*>();
  if (id == nullptr || id->empty()) return;
  // Copied now because `id` points into `fiche`, which is moved below.
  auto cle = *id;
  auto& liste = liste_de(etat, table);
  auto& positions = positions_table(etat, table, liste);
  if (const auto trouve = positions.find(cle); trouve != positions.end()) {
    // Replacing in place keeps every other position valid, so the cache survives.
    liste[trouve->second] = std::move(fiche);
  } else {
    positions.emplace(cle, liste.size());
    liste.push_back(std::move(fiche));
  }
  etat.revisions_fiches[table][std::move(cle)] = revision;
}

void retirer_fiche(EtatPartage& etat, const std::string& table, const std::string& id, std::uint64_t revision) {
  if (auto position = etat.tables.find(table); position != etat.tables.end() && position->second.is_array()) {
    auto& liste = position->second.get_ref<json::array_t&>();
    // Removes every record with this id, duplicates included.
    const auto retirees = std::erase_if(liste, [&](const json& r) { return texte_egal(r, "id", id); });
    // Removing shifts the records after it: the positions are rebuilt at their next use.
    if (retirees > 0) etat.positions.erase(table);
  }
  if (auto suivies = etat.revisions_fiches.find(table); suivies != etat.revisions_fiches.end()) {
    suivies->second.erase(id);
  }
  // The removal is noted even when no record matched, so a phone still holding it removes it.
  etat.suppressions.push_back({table, id, revision});
  // Forgetting a removal raises the floor. If the forgotten one was at revision 40, a phone at 39
  // gets the whole snapshot, while one at 40 already knew of it.
  while (etat.suppressions.size() > SUPPRESSIONS_SUIVIES_MAX) {
    // A phone older than a forgotten removal could keep the record: it gets everything again.
    etat.revision_suivi_depuis = std::max(etat.revision_suivi_depuis, etat.suppressions.front().revision);
    etat.suppressions.pop_front();
  }
}

void repartir_suivi(EtatPartage& etat) {
  etat.revisions_fiches.clear();
  etat.suppressions.clear();
  // Only a phone already at the current revision can now get a partial answer, and it receives
  // empty tables.
  etat.revision_suivi_depuis = etat.revision;
}

std::optional<std::string> membres_changes_depuis(EtatPartage& etat, std::uint64_t depuis) {
  // A `depuis` beyond the current revision, for example from an earlier process, also falls back
  // to the whole snapshot.
  if (depuis < etat.revision_suivi_depuis || depuis > etat.revision) return std::nullopt;
  std::string resultat = R"("tables":{)";
  bool premiere_table = true;
  // Every table is listed, even with no changes, as an empty array.
  for (auto& [nom, valeur] : etat.tables) {
    if (!premiere_table) resultat += ',';
    premiere_table = false;
    resultat += texte(json(nom));
    resultat += ":[";
    const auto suivies = etat.revisions_fiches.find(nom);
    if (suivies != etat.revisions_fiches.end() && valeur.is_array()) {
      const auto& liste = valeur.get_ref<const json::array_t&>();
      auto& positions = positions_table(etat, nom, liste);
      bool premiere = true;
      // Order follows the hash map, not the store. Tracked ids missing from the positions are
      // skipped.
      for (const auto& [id, revision] : suivies->second) {
        if (revision <= depuis) continue;
        const auto trouve = positions.find(id);
        if (trouve == positions.end()) continue;
        if (!premiere) resultat += ',';
        premiere = false;
        resultat += texte(liste[trouve->second]);
      }
    }
    resultat += ']';
  }
  resultat += R"(},"supprimes":{)";
  // Removals per table, oldest first; a phone applies them before the written records, so a record
  // removed then written again stays.
  std::map<std::string, std::vector<const std::string*>> supprimes;
  // The pointers stay valid because the deque is not modified while `supprimes` is in use.
  for (const auto& suppression : etat.suppressions) {
    if (suppression.revision > depuis) supprimes[suppression.table].push_back(&suppression.id);
  }
  bool premiere_table_supprimee = true;
  for (const auto& [nom, ids] : supprimes) {
    if (!premiere_table_supprimee) resultat += ',';
    premiere_table_supprimee = false;
    resultat += texte(json(nom));
    resultat += ":[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i > 0) resultat += ',';
      resultat += texte(json(*ids[i]));
    }
    resultat += ']';
  }
  resultat += '}';
  return resultat;
}

}  // namespace korvel::lan
