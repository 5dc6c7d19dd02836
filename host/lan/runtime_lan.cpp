#include "lan/runtime_lan.hpp"

namespace korvel::lan {

nlohmann::json RuntimeLan::statut() {
  const bool en_marche = actif_.load();
  const std::lock_guard verrou(mutex_);
  return {
      {"actif", en_marche},
      {"ip", etat_.ip},
      {"port", etat_.port},
      {"url_base", en_marche ? "http://" + etat_.ip + ":" + std::to_string(etat_.port) : std::string()},
      {"sessions", etat_.sessions},
      {"revision", etat_.revision},
  };
}

}  // namespace korvel::lan
