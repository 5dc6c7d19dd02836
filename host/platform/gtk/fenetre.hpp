#pragma once
// The window layer, seen from the rest of the host: no GTK type crosses this header.

#include <memory>

#include "assets/magasin_actifs.hpp"
#include "commandes/table_commandes.hpp"
#include "configuration.hpp"
#include "contexte_hote.hpp"
#include "resultat.hpp"

namespace korvel::plateforme {

/** True when a graphical display (X11 or Wayland) can be reached. */
[[nodiscard]] bool affichage_disponible();

/**
 * Opens the main window on the application origin and runs the event loop until the window is
 * closed. Fails only when the toolkit cannot start.
 */
[[nodiscard]] Resultat<Rien> executer_application(const ConfigurationApplication& configuration,
                                                  const TableCommandes& commandes, const actifs::MagasinActifs& magasin,
                                                  ReglagesImpression& impression,
                                                  const std::shared_ptr<lan::RuntimeLan>& lan);

}  // namespace korvel::plateforme
