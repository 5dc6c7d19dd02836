#pragma once
// The LAN server runtime: the running flag and the state shared by the native commands and the
// server's threads. It exists from start-up on, before the window, and the server itself only
// starts when the web application asks for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/magasin_actifs.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/etat_partage.hpp"
#include "lan/formats.hpp"
#include "lan/limites.hpp"
#include "lan/reponse_http.hpp"
#include "resultat.hpp"

namespace korvel::lan {

class ServeurHttp;

/** Where the local address probe looks: private gateways first, then one public address. */
[[nodiscard]] std::vector<std::string> cibles_sonde_par_defaut();

/** An address worth announcing: IPv4, not loopback, not 0.0.0.0, not link-local. */
[[nodiscard]] bool adresse_annoncable(const std::string& adresse);

struct OptionsRuntime {
  // Replaceable so tests can age sessions without waiting.
  std::function<std::int64_t()> horloge;
  // Replaceable so tests never aim even an unsent probe beyond the machine.
  std::vector<std::string> cibles_sonde = cibles_sonde_par_defaut();
  // All interfaces in the product; tests keep the server on loopback.
  std::string adresse_ecoute = "0.0.0.0";
};

class RuntimeLan {
 public:
  RuntimeLan();
  explicit RuntimeLan(OptionsRuntime options);
  RuntimeLan(const RuntimeLan&) = delete;
  RuntimeLan& operator=(const RuntimeLan&) = delete;
  ~RuntimeLan();

  [[nodiscard]] bool actif() const { return actif_.load(); }

  // The six native commands.
  [[nodiscard]] Resultat<Statut> demarrer(std::uint16_t port, const std::string& snapshot_json,
                                          const actifs::MagasinActifs* magasin);
  void arreter();
  [[nodiscard]] Statut statut();
  [[nodiscard]] Resultat<std::uint64_t> maj_snapshot(const std::string& snapshot_json);
  [[nodiscard]] ModificationsTirees tirer();
  void revoquer(const std::string& token);

  /**
   * Runs one API operation with the state locked, builds its answer, unlocks, then writes the
   * state file if the operation asks for it. The socket is written only after all that, so a
   * client that stops reading never holds the lock.
   */
  [[nodiscard]] ReponseHttp traiter_api(const std::function<ReponseApi(EtatPartage&, std::int64_t)>& operation);

  /** Copy of the shared state, for tests. */
  [[nodiscard]] EtatPartage copie_etat();

  /** Port order for a requested port: p … min(p+10, 65535) excluded, 0 meaning the default port. */
  [[nodiscard]] static std::vector<std::uint16_t> ports_a_essayer(std::uint16_t port);

  /** Local address announced to collaborators, or "127.0.0.1". */
  [[nodiscard]] std::string sonder_adresse_locale() const;

 private:
  struct Sauvegarde {
    std::string chemin;  // "" when there is no state file
    std::string contenu;
    std::uint64_t generation = 0;
  };

  [[nodiscard]] Statut statut_verrouille(bool en_marche) const;
  [[nodiscard]] Sauvegarde preparer_sauvegarde();
  void ecrire_sauvegarde(const Sauvegarde& sauvegarde);
  void appliquer_snapshot(const nlohmann::json& snapshot);
  void charger_fichier_etat();

  OptionsRuntime options_;
  bool fichier_etat_charge_ = false;  // under mutex_
  std::atomic<bool> actif_{false};
  std::mutex mutex_;
  EtatPartage etat_;
  std::uint64_t generation_ = 0;  // under mutex_: order of state file contents

  // Written outside mutex_, in generation order, so an older content never replaces a newer one.
  std::mutex mutex_fichier_;
  std::uint64_t generation_ecrite_ = 0;

  // Start and stop; never taken while holding mutex_.
  std::mutex mutex_cycle_;
  std::unique_ptr<ServeurHttp> serveur_;
  std::vector<std::unique_ptr<ServeurHttp>> serveurs_arretes_;
};

}  // namespace korvel::lan
