#pragma once
// The LAN server runtime: the running flag and the state shared by the native commands and the
// server's threads. It exists from start-up on, before the window, and the server itself only
// starts when the web application asks for it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/magasin_actifs.hpp"
#include "commun/resultat.hpp"
#include "lan/acces_api.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/etat_partage.hpp"
#include "lan/formats.hpp"
#include "lan/limites.hpp"
#include "lan/reponse_http.hpp"

namespace korvel::lan {

class ServeurHttp;

/** Where the local address probe looks: private gateways first, then one public address. */
[[nodiscard]] std::vector<std::string> cibles_sonde_par_defaut();

/** An address worth announcing: IPv4, not loopback, not 0.0.0.0, not link-local. */
[[nodiscard]] bool adresse_annoncable(const std::string& adresse);

/** The names listed in KORVEL_HOTES_LAN, lower-cased. */
[[nodiscard]] std::vector<std::string> hotes_lan_environnement();

/**
 * True for a Host header naming the server by an IP address literal or "localhost", with an
 * optional port, or by one of `supplementaires`. A page served under a domain name (as a DNS
 * rebinding page always is) never gets past this.
 */
[[nodiscard]] bool hote_autorise(std::string_view hote, const std::vector<std::string>& supplementaires);

struct OptionsRuntime {
  // Replaceable so tests can age sessions without waiting.
  std::function<std::int64_t()> horloge;
  // Replaceable so tests never aim even an unsent probe beyond the machine.
  std::vector<std::string> cibles_sonde = cibles_sonde_par_defaut();
  // All interfaces in the product; tests keep the server on loopback.
  std::string adresse_ecoute = "0.0.0.0";
  // Host names answered besides addresses and "localhost" (tests only); by default read from
  // KORVEL_HOTES_LAN, names separated by commas.
  std::vector<std::string> hotes_supplementaires = hotes_lan_environnement();
};

class RuntimeLan : public AccesApi {
 public:
  RuntimeLan();
  explicit RuntimeLan(OptionsRuntime options);
  RuntimeLan(const RuntimeLan&) = delete;
  RuntimeLan& operator=(const RuntimeLan&) = delete;
  ~RuntimeLan() override;

  [[nodiscard]] bool actif() const { return actif_.load(); }

  [[nodiscard]] bool hote_autorise(std::string_view hote) const override {
    return lan::hote_autorise(hote, options_.hotes_supplementaires);
  }

  /**
   * Takes the shared state for the calling thread if it is free within `attente`; while the lock
   * returned holds it, that thread's commands run without waiting for it. The window's bridge
   * uses this so that the main thread never waits long on the LAN server.
   */
  [[nodiscard]] std::unique_lock<std::recursive_timed_mutex> reserver(std::chrono::milliseconds attente);

  /** Writes of the state file so far (for tests and figures). */
  [[nodiscard]] std::uint64_t ecritures_fichier_etat() const { return ecritures_fichier_.load(); }

  // The six native commands.
  [[nodiscard]] Resultat<Statut> demarrer(std::uint16_t port, const std::string& snapshot_json,
                                          const actifs::MagasinActifs* magasin);
  void arreter();
  [[nodiscard]] Statut statut();
  [[nodiscard]] Resultat<std::uint64_t> maj_snapshot(const std::string& snapshot_json);
  /**
   * Lays a partial publication over the last one: the settings, accounts, invitations and
   * deletion markers as in a snapshot, and in "tables" / "supprimes" only the records written and
   * the ids removed since the publication `base`. Refused when `base` is not the last publication
   * (the principal then publishes whole). Answers the new revision.
   */
  [[nodiscard]] Resultat<std::uint64_t> maj_partielle_snapshot(const std::string& base,
                                                               const std::string& changements_json);
  /** The name of the last publication, whole or partial ("" before the first). */
  [[nodiscard]] std::string publication();
  [[nodiscard]] ModificationsTirees tirer();
  void revoquer(const std::string& token);

  /**
   * Runs one API operation with the state locked, builds its answer, unlocks, and hands the state
   * file to its writer if the operation asks for it. The socket is written only after all that, so
   * a client that stops reading never holds the lock.
   */
  [[nodiscard]] ReponseHttp traiter_api(
      const std::function<ReponseApi(EtatPartage&, std::int64_t)>& operation) override;

  /**
   * Waits until the state file holds every change made before the call. The file is written by
   * a thread of its own, so answers never wait for the disk; destruction also waits for it.
   */
  void attendre_fichier_etat();

  /** Copy of the shared state, for tests. */
  [[nodiscard]] EtatPartage copie_etat();

  /**
   * Runs `action` on the shared state, locked: for tests and fuzzers that start every input from
   * the same state and put back only what the previous one changed, without paying for a new
   * runtime (its writer thread, its keys) or a whole copy each time.
   */
  void modifier_etat(const std::function<void(EtatPartage&)>& action);

  /** Port order for a requested port: p … min(p+10, 65535) excluded, 0 meaning the default port. */
  [[nodiscard]] static std::vector<std::uint16_t> ports_a_essayer(std::uint16_t port);

  /** Local address announced to collaborators, or "127.0.0.1". */
  [[nodiscard]] std::string sonder_adresse_locale() const;

 private:
  [[nodiscard]] Statut statut_verrouille(bool en_marche) const;
  void signaler_changement_etat();
  void ecrire_fichier_etat_courant();
  void boucle_ecrivain();
  /** Lays a snapshot over the state (locked by the caller); answers the stores it replaced. */
  std::map<std::string, nlohmann::json> appliquer_snapshot(nlohmann::json snapshot);
  /** A new name for the publication just applied (locked by the caller). */
  void nommer_publication();
  // True when the file must be written again: sessions of it were left out, or it is missing or
  // lacks the salts' secret.
  [[nodiscard]] bool charger_fichier_etat();
  [[nodiscard]] ModificationsTirees tirer_verrouille();

  OptionsRuntime options_;
  bool fichier_etat_charge_ = false;  // under mutex_
  std::atomic<bool> actif_{false};
  // Recursive so that a thread holding a reservation (above) runs commands that lock it again.
  std::recursive_timed_mutex mutex_;
  EtatPartage etat_;
  // Names of publications: a count after a random prefix drawn per process, so that a principal
  // page that outlived a restart of the host never builds on what this process did not receive.
  std::string publication_;
  std::uint64_t publications_ = 0;

  // The state file's writer: requests only count up, and each write copies the state as it is
  // then, so a burst of changes costs one write and the last content always reaches the disk.
  // Never held while taking mutex_: the writer releases it before taking mutex_.
  std::mutex mutex_fichier_;
  std::condition_variable condition_fichier_;
  std::uint64_t changements_demandes_ = 0;
  std::uint64_t changements_ecrits_ = 0;
  bool arret_ecrivain_ = false;
  std::atomic<std::uint64_t> ecritures_fichier_{0};

  // Start and stop. Taken before mutex_, except by a command run under a reservation; the window's
  // bridge runs those only while no other thread runs a command, so the orders never cross.
  std::mutex mutex_cycle_;
  std::unique_ptr<ServeurHttp> serveur_;
  std::vector<std::unique_ptr<ServeurHttp>> serveurs_arretes_;

  std::thread ecrivain_;  // last: starts once everything it uses exists
};

}  // namespace korvel::lan
