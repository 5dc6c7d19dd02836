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

// The refusals of the phones' protocol, also sent by the router for a sealed message that does
// not open.
inline constexpr std::string_view MESSAGE_INVITATION_SANS_CLE =
    "Ce lien d'invitation est incomplet ou ancien : demandez une nouvelle invitation au propriétaire.";
inline constexpr std::string_view MESSAGE_APPAREIL_INCONNU =
    "Cet appareil n'est pas reconnu par l'appareil maître : demandez une nouvelle invitation au propriétaire.";
inline constexpr std::string_view MESSAGE_DEFI_INVALIDE = "Connexion expirée : recommencez la connexion.";
inline constexpr std::string_view MESSAGE_MESSAGE_REFUSE =
    "Requête refusée : message chiffré altéré, rejoué ou d'une autre session.";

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
  std::optional<std::string> type;                            // of `texte`; JSON when absent
  // When set, the router seals the answer with this key (a random nonce) for the phone, bound to
  // `contexte_reponse`: the join's, challenge's and login's answers.
  std::string cle_reponse;
  std::string_view contexte_reponse;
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
 * `adresse` is the client's address ("" when unknown): failed joins make it wait as failed logins
 * do, and all addresses together may fail at most ECHECS_REJOINDRE_PAR_FENETRE times a minute.
 */
[[nodiscard]] ReponseApi rejoindre(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant,
                                   const std::string& adresse = {});
/**
 * A login challenge for a device that joined: single-use, valid DUREE_DEFI_MS, answered sealed
 * with the account's salt and first-access state. An address held back from logging in waits.
 */
[[nodiscard]] ReponseApi demander_defi(EtatPartage& etat, const std::string& appareil, std::int64_t maintenant,
                                       const std::string& adresse = {});
/**
 * `enveloppe` holds `appareil`, `defi` and `boite_hex`: the login sealed with the key of that
 * device and challenge (identifiant, preuve, the new salt and digests of a first access,
 * device_label). The challenge is spent whatever the outcome. `adresse` is the client's address,
 * for the per-address throttle ("" when unknown).
 */
[[nodiscard]] ReponseApi connecter(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant,
                                   const std::string& adresse = {});
[[nodiscard]] ReponseApi deconnecter(EtatPartage& etat, const std::string& jeton);

/**
 * The key of session channel `canal` when `compteur` is beyond its last accepted request, else
 * nothing (an unknown channel, a replayed or reordered request).
 */
struct CanalOuvert {
  // The session key is HKDF of these two, derived by the caller once the shared state is unlocked.
  std::string cle_appareil;
  std::string defi;    // the login's challenge, as bytes
  std::string epoque;  // drawn for each new shared state, so answers never reuse a key and nonce
};
[[nodiscard]] std::optional<CanalOuvert> cle_canal(const EtatPartage& etat, std::string_view canal,
                                                   std::uint64_t compteur);
/**
 * Takes request `compteur` of channel `canal` once its message opened: true when it is still
 * beyond the last one accepted, `jeton` is that session's own token and the session's device still
 * holds `cle_appareil` (the key the message was opened with derives from it: a device that joined
 * again, or was forgotten, ends its sessions); the counter then moves on.
 */
[[nodiscard]] bool accepter_sur_canal(EtatPartage& etat, std::string_view canal, std::uint64_t compteur,
                                      const std::string& jeton, std::string_view cle_appareil);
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
