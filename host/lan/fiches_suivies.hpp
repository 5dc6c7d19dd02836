#pragma once
// The module stores as the LAN server holds them: records written and removed by id, each change
// noted with its revision, so that a phone refreshing from revision N receives only what changed
// after N instead of tens of thousands of records.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "lan/etat_partage.hpp"

namespace korvel::lan {

/** Position of each id in `liste` (the first record of an id), built on first use. */
[[nodiscard]] std::unordered_map<std::string, std::size_t>& positions_table(EtatPartage& etat, const std::string& table,
                                                                            const nlohmann::json::array_t& liste);

/**
 * Writes `fiche` (an object whose `id` is a non-empty string) into `table`, in place of the record
 * with the same id, or at the end; notes it as changed at `revision`.
 */
void ecrire_fiche(EtatPartage& etat, const std::string& table, nlohmann::json fiche, std::uint64_t revision);

/** Removes the records `id` of `table` and notes the removal at `revision`. */
void retirer_fiche(EtatPartage& etat, const std::string& table, const std::string& id, std::uint64_t revision);

/** The stores were replaced whole: phones holding an earlier revision get the whole snapshot. */
void repartir_suivi(EtatPartage& etat);

/**
 * The `"tables":{…},"supprimes":{…}` members of a snapshot holding only what changed after
 * `depuis`, or nothing when the changes since `depuis` are not all known (then the whole snapshot
 * is due).
 */
[[nodiscard]] std::optional<std::string> membres_changes_depuis(EtatPartage& etat, std::uint64_t depuis);

}  // namespace korvel::lan
