#pragma once
// The LAN server's authority over collaborators: joining with an invitation, logging in (with the
// first-access change of credentials), the session check, logout and the intake of changes.
// Every operation runs with the shared state locked and takes the time as an argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lan/etat_partage.hpp"

namespace korvel::lan {

struct ReponseApi {
  ReponseApi() = default;
  ReponseApi(int code_http, nlohmann::json contenu, bool a_sauvegarder)
      : code(code_http), corps(std::move(contenu)), sauvegarder(a_sauvegarder) {}

  int code = 200;
  nlohmann::json corps;
  bool sauvegarder = false;  // the state file must be written after this answer
  // Already serialised body, for answers too large to copy before writing them out.
  std::optional<std::string> texte;
  std::vector<std::pair<std::string, std::string>> en_tetes;  // sent after the fixed ones
};

/** Active: not revoked, not past its 24 hours, used within the last 5 minutes. */
[[nodiscard]] bool session_active(const Session& session, std::int64_t maintenant);

/**
 * Forgets sessions that ended (revoked, expired or idle) more than CONSERVATION_SESSION_MS ago.
 * True when some were forgotten, so that the state file is written without them.
 */
[[nodiscard]] bool oublier_sessions_terminees(EtatPartage& etat, std::int64_t maintenant);

/** Account summary view: the three secrets present but emptied. */
[[nodiscard]] nlohmann::json vue_publique(const nlohmann::json& compte);

[[nodiscard]] ReponseApi info(const EtatPartage& etat);
/**
 * The salt the phone hashes the PIN and password with. An identifier without an account gets a
 * salt derived from it and the server's secret, in the same answer as an account whose first
 * access is done. Each request counts for `adresse` (the client's address, "" when unknown) until
 * a login from there succeeds, and waits as failed logins do.
 */
[[nodiscard]] ReponseApi chercher_sel(EtatPartage& etat, const std::string& identifiant, std::int64_t maintenant,
                                      const std::string& adresse = {});
/**
 * `adresse` is the client's address ("" when unknown): failed joins make it wait as failed logins
 * do, and all addresses together may fail at most ECHECS_REJOINDRE_PAR_FENETRE times a minute.
 */
[[nodiscard]] ReponseApi rejoindre(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant,
                                   const std::string& adresse = {});
/** `adresse` is the client's address, for the per-address throttle ("" when unknown). */
[[nodiscard]] ReponseApi connecter(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant,
                                   const std::string& adresse = {});
[[nodiscard]] ReponseApi deconnecter(EtatPartage& etat, const std::string& jeton);
/**
 * The snapshot's tag: "<revision>-<16 hexadecimal digits>", quoted, the digits a keyed hash of the
 * account's public view. Any publication raises the revision; a change of the account (its role,
 * a first access) changes the hash; a new state draws a new key.
 */
[[nodiscard]] std::string etiquette_snapshot(const EtatPartage& etat, const nlohmann::json& compte);

/**
 * The session is checked first, whatever the tags. Answers 304 without a body when
 * `etiquettes_connues` (If-None-Match) names the current tag or is "*"; the tag is sent as ETag
 * with either answer. With `depuis` (the revision of the tables the phone holds) and the changes
 * since then all known, the tables hold only the records written after it and "supprimes" the
 * ids removed after it, and the answer carries "depuis"; otherwise the tables are whole.
 */
[[nodiscard]] ReponseApi lire_snapshot(EtatPartage& etat, const std::string& jeton, std::int64_t maintenant,
                                       std::string_view etiquettes_connues = {},
                                       std::optional<std::uint64_t> depuis = std::nullopt);
/**
 * The refusal of a change whose `record` is beyond the bounds of one record (nesting, size), if it
 * is; `muter` refuses it too, and the server asks before locking the shared state.
 */
[[nodiscard]] std::optional<ReponseApi> refus_enregistrement(const nlohmann::json& corps);

[[nodiscard]] ReponseApi muter(EtatPartage& etat, const std::string& jeton, nlohmann::json corps,
                               std::int64_t maintenant);

}  // namespace korvel::lan
