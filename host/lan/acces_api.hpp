#pragma once
// What the LAN server's router needs of the runtime: whether a Host header names this server, and
// an API operation run on the shared state. The runtime implements it and starts its server with
// the router, which knows the runtime only through this.

#include <cstdint>
#include <functional>
#include <string_view>

#include "lan/collaborateurs.hpp"
#include "lan/etat_partage.hpp"
#include "lan/reponse_http.hpp"

namespace korvel::lan {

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

 protected:
  AccesApi() = default;
};

}  // namespace korvel::lan
