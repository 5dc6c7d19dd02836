#pragma once
// What the LAN server's router needs of the runtime: whether a Host header names this server, and
// an API operation run on the shared state. The runtime implements it and starts its server with
// the router, which knows the runtime only through this.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "lan/collaborateurs.hpp"
#include "lan/etat_partage.hpp"
#include "lan/reponse_http.hpp"

namespace korvel::lan {

/** A session channel's keys, as its requests need them. */
struct CleCanal {
  std::string cle_appareil;  // what the session key was derived from, checked again under the lock
  std::string cle_session;
  std::string epoque;
  std::string cle_reponse;  // the answers' key under this epoch
};

/**
 * The keys of the channels already looked up, read without the shared state's lock, so that a
 * session's request takes that lock once rather than twice: with several phones writing, each
 * extra turn at the lock was one more wait. A key kept here only opens messages; whether a request
 * still belongs to its channel (its counter, its token, its session, its device's key as it was
 * when the key was derived) is decided under the lock.
 */
class CanauxConnus {
 public:
  [[nodiscard]] std::optional<CleCanal> trouver(std::string_view canal) const {
    const std::shared_lock verrou(mutex_);
    const auto trouve = canaux_.find(canal);
    if (trouve == canaux_.end()) return std::nullopt;
    return trouve->second;
  }

  void garder(std::string canal, CleCanal cle) {
    const std::unique_lock verrou(mutex_);
    // Channels of ended sessions are never removed one by one: past a bound all are forgotten,
    // and the live ones are looked up again under the lock.
    if (canaux_.size() >= MAXIMUM) canaux_.clear();
    canaux_.insert_or_assign(std::move(canal), std::move(cle));
  }

 private:
  static constexpr std::size_t MAXIMUM = 4096;
  mutable std::shared_mutex mutex_;
  std::map<std::string, CleCanal, std::less<>> canaux_;
};

class AccesApi {
 public:
  AccesApi(const AccesApi&) = delete;
  AccesApi& operator=(const AccesApi&) = delete;
  AccesApi(AccesApi&&) = delete;
  AccesApi& operator=(AccesApi&&) = delete;
  virtual ~AccesApi() = default;

  /** Whether a request's Host header names this server (see `hote_autorise`). */
  [[nodiscard]] virtual bool hote_autorise(std::string_view hote) const = 0;

  /** Runs `operation` on the shared state under the server's lock, with the time of the request. */
  [[nodiscard]] virtual ReponseHttp traiter_api(
      const std::function<ReponseApi(EtatPartage&, std::int64_t)>& operation) = 0;

  [[nodiscard]] CanauxConnus& canaux() { return canaux_; }

 protected:
  AccesApi() = default;

 private:
  CanauxConnus canaux_;
};

}  // namespace korvel::lan
