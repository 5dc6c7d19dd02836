#pragma once
// The window's korvel://app/ scheme: the asset store's files, and the page's file endpoint
// (korvel://app/_enregistrement), whose bodies GLib's worker threads write.

#include <webkit2/webkit2.h>

#include <memory>

#include "assets/magasin_actifs.hpp"
#include "commandes/fichiers.hpp"

namespace korvel::plateforme {

/** What the scheme's requests read; outlives the web context it is served on. */
struct EtatSchema {
  const actifs::MagasinActifs& magasin;
  /** Saves under way through the file endpoint; shared with the workers that write them. */
  std::shared_ptr<fichiers::EnregistrementsEnCours> envois;
  WebKitWebView* vue = nullptr;  // owned by the window, which GTK owns until it is closed
};

/**
 * Serves the application's scheme on `contexte` from `etat`, as a secure and CORS-enabled scheme.
 * Only the page of `etat.vue` may save files through it.
 */
void servir_schema_application(WebKitWebContext* contexte, EtatSchema& etat);

}  // namespace korvel::plateforme
