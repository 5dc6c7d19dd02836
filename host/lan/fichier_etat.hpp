#pragma once
// wifi_state.json: the sessions, the applied operation ids and the revision, kept across restarts
// of the process. It holds session tokens, so only its owner may read it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lan/etat_partage.hpp"
#include "lan/formats.hpp"

namespace korvel::lan {

/** The package identifier made safe as a folder name; "com.korvel.app" when nothing usable is left. */
[[nodiscard]] std::string assainir_paquet(const std::string& identifiant_paquet);

/**
 * $XDG_DATA_HOME (else $HOME/.local/share)/KORVEL/<package>/wifi_state.json; nothing when neither
 * variable is set.
 */
[[nodiscard]] std::optional<std::filesystem::path> chemin_fichier_etat(const std::string& identifiant_paquet);

/** Nothing when the text is not a JSON object; odd shapes inside it read as their neutral values. */
[[nodiscard]] std::optional<EtatSauvegarde> lire_etat_sauvegarde(std::string_view contenu);

/** Nothing when the file is missing, unreadable or not JSON. */
[[nodiscard]] std::optional<EtatSauvegarde> lire_fichier_etat(const std::filesystem::path& chemin);

/**
 * Lays what the file kept over `etat`: its sessions still active at `maintenant`, the latest
 * OPERATIONS_APPLIQUEES_MAX operation ids, its revision if higher and its salts' secret. True when
 * sessions were left out or the secret was missing, so that the file is written again.
 */
bool restaurer_sauvegarde(EtatPartage& etat, const EtatSauvegarde& sauvegarde, std::int64_t maintenant);

/**
 * Replaces the file whole: written to a temporary file beside it, flushed, renamed over it and
 * the folder flushed, so a crash leaves the old or the new file, never half of one.
 * Returns false on any failure (which callers ignore).
 */
bool ecrire_fichier_etat(const std::filesystem::path& chemin, const std::string& contenu);

}  // namespace korvel::lan
