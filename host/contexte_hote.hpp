#pragma once
// What the native commands work on: created once at start-up, before the window.

#include <memory>

#include "assets/magasin_actifs.hpp"
#include "commandes/fichiers.hpp"
#include "lan/runtime_lan.hpp"
#include "platform/posix/processus.hpp"

namespace korvel {

struct ContexteHote {
  std::shared_ptr<lan::RuntimeLan> lan = std::make_shared<lan::RuntimeLan>();
  const actifs::MagasinActifs* magasin = nullptr;
  /** Starts the desktop opener for saved files and WhatsApp links; tests replace it. */
  fichiers::Lanceur lanceur = posix::lancer_detache;
};

}  // namespace korvel
