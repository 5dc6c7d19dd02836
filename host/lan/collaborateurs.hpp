#pragma once
// The LAN server's authority over collaborators: joining with an invitation, logging in (with the
// first-access change of credentials), the session check, logout and the intake of changes.
// Every operation runs with the shared state locked and takes the time as an argument.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
};

/** Active: not revoked, not past its 24 hours, used within the last 5 minutes. */
[[nodiscard]] bool session_active(const Session& session, std::int64_t maintenant);

/** Account summary view: the three secrets present but emptied. */
[[nodiscard]] nlohmann::json vue_publique(const nlohmann::json& compte);

[[nodiscard]] ReponseApi info(const EtatPartage& etat);
[[nodiscard]] ReponseApi chercher_sel(const EtatPartage& etat, const std::string& identifiant);
[[nodiscard]] ReponseApi rejoindre(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant);
/** `adresse` is the client's address, for the per-address throttle ("" when unknown). */
[[nodiscard]] ReponseApi connecter(EtatPartage& etat, const nlohmann::json& corps, std::int64_t maintenant,
                                   const std::string& adresse = {});
[[nodiscard]] ReponseApi deconnecter(EtatPartage& etat, const std::string& jeton);
[[nodiscard]] ReponseApi lire_snapshot(EtatPartage& etat, const std::string& jeton, std::int64_t maintenant);
[[nodiscard]] ReponseApi muter(EtatPartage& etat, const std::string& jeton, nlohmann::json corps,
                               std::int64_t maintenant);

}  // namespace korvel::lan
