#pragma once
// What the native commands work on: created once at start-up, before the window.

#include <memory>

#include "assets/magasin_actifs.hpp"
#include "lan/runtime_lan.hpp"

namespace korvel {

struct ContexteHote {
  std::shared_ptr<lan::RuntimeLan> lan = std::make_shared<lan::RuntimeLan>();
  const actifs::MagasinActifs* magasin = nullptr;
};

}  // namespace korvel
