#pragma once
// What the native commands work on: created once at start-up, before the window.

#include <atomic>
#include <memory>

#include "assets/magasin_actifs.hpp"
#include "commandes/fichiers.hpp"
#include "lan/runtime_lan.hpp"
#include "platform/posix/processus.hpp"

namespace korvel {

/**
 * The orientation of the next print, announced by the page just before it prints: the web view
 * does not apply a page's @page size to the system print dialog, so the window sets it itself.
 */
struct ReglagesImpression {
  std::atomic<bool> paysage{false};
};

struct ContexteHote {
  std::shared_ptr<lan::RuntimeLan> lan = std::make_shared<lan::RuntimeLan>();
  const actifs::MagasinActifs* magasin = nullptr;
  /** Starts the desktop opener for saved files and WhatsApp links; tests replace it. */
  fichiers::Lanceur lanceur = posix::lancer_detache;
  std::shared_ptr<ReglagesImpression> impression = std::make_shared<ReglagesImpression>();
};

}  // namespace korvel
