#pragma once
// The HTTP server under the LAN share and the browser mode. One event-loop thread accepts and
// reads requests with their deadlines and writes the answers without blocking; a small pool of
// threads turns complete requests into answers. A slow or idle client therefore only ever holds
// one descriptor, never a thread, and when descriptors run short the connection that has been
// reading its head the longest gives way to the newcomer.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commun/resultat.hpp"
#include "lan/limites.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "platform/posix/descripteur.hpp"

namespace korvel::lan {

/** Turns a complete request into its answer; runs on a worker thread. */
using GestionnaireHttp = std::function<ReponseHttp(RequeteHttp&)>;

struct OptionsServeur {
  // Lowered by tests to exercise what happens when connections run short.
  std::size_t connexions_max = CONNEXIONS_MAX;
};

class ServeurHttp {
 public:
  /** Serves on an already listening socket until stopped. */
  [[nodiscard]] static Resultat<std::unique_ptr<ServeurHttp>> lancer(posix::Descripteur ecoute,
                                                                     GestionnaireHttp gestionnaire,
                                                                     OptionsServeur options = {});

  ServeurHttp(const ServeurHttp&) = delete;
  ServeurHttp& operator=(const ServeurHttp&) = delete;
  /** Drops every connection at once and waits for the threads. */
  ~ServeurHttp();

  /**
   * Stops accepting and closes the listening socket before returning (so the port is free again);
   * connections already open finish normally, then the threads end.
   */
  void arreter();

  /** True once every thread of this server has ended its work. */
  [[nodiscard]] bool termine() const { return termine_.load(); }

  /** Connections currently open (for tests and figures). */
  [[nodiscard]] std::size_t connexions_ouvertes() const { return nombre_connexions_.load(); }

 private:
  struct Travail {
    std::uint64_t id;
    RequeteHttp requete;
  };
  struct Resultat_ {
    std::uint64_t id;
    std::string octets;
  };

  ServeurHttp(posix::Descripteur ecoute, GestionnaireHttp gestionnaire, OptionsServeur options);
  void boucle();
  void travailleur();
  void reveiller() const;

  posix::Descripteur ecoute_;
  posix::Descripteur epoll_;
  posix::Descripteur reveil_;  // eventfd: answers ready, or stop asked
  GestionnaireHttp gestionnaire_;
  OptionsServeur options_;

  std::atomic<bool> arret_{false};
  std::atomic<bool> abandon_{false};
  std::atomic<bool> termine_{false};
  std::atomic<std::size_t> nombre_connexions_{0};

  std::mutex mutex_ecoute_;
  std::condition_variable ecoute_fermee_;
  bool ecoute_ouverte_ = true;

  std::mutex mutex_travaux_;
  std::condition_variable travaux_disponibles_;
  std::deque<Travail> travaux_;
  std::deque<Resultat_> resultats_;
  bool fin_travailleurs_ = false;

  std::vector<std::thread> travailleurs_;
  std::thread fil_boucle_;
};

}  // namespace korvel::lan
