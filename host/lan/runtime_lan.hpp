#pragma once
// The LAN server runtime: the running flag and the state shared by the native commands and the
// server's threads. It exists from start-up on, before the window, and the server itself only
// starts when the web application asks for it.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvel::lan {

inline constexpr std::uint16_t PORT_PAR_DEFAUT = 47820;

/** Everything here is read and written only while holding RuntimeLan's mutex. */
struct EtatPartage {
  std::string app_nom = "KORVEL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korvel.app";
  nlohmann::json comptes = nlohmann::json::array();
  nlohmann::json invitations = nlohmann::json::array();
  nlohmann::json tombstones = nlohmann::json::array();
  nlohmann::json sessions = nlohmann::json::array();
  nlohmann::json file_modifications = nlohmann::json::array();
  nlohmann::json applied_op_uuids = nlohmann::json::array();
  std::string ip = "127.0.0.1";
  std::uint16_t port = PORT_PAR_DEFAUT;
  std::optional<nlohmann::json> structure;
  std::map<std::string, nlohmann::json> tables;
  std::uint64_t revision = 0;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;
};

class RuntimeLan {
 public:
  [[nodiscard]] bool actif() const { return actif_.load(); }

  /** Status object: the running flag, the announced address and the active sessions. */
  [[nodiscard]] nlohmann::json statut();

 private:
  std::atomic<bool> actif_{false};
  std::mutex mutex_;
  EtatPartage etat_;
};

}  // namespace korvel::lan
