#pragma once
// The application configuration, fixed at build time.

#include <string>
#include <string_view>

#include "commun/resultat.hpp"
#include "version.hpp"

namespace korvel {

struct ConfigurationApplication {
  std::string nom_produit = "KORVEL Agence Immobiliere Pro";
  std::string version{VERSION};
  std::string identifiant = "com.korvel.agence-immobiliere";
  std::string libelle_fenetre = "main";
  std::string titre_fenetre = "KORVEL Agence Immobilière Pro";
  std::string page = "index.html";
  int largeur = 1200;
  int hauteur = 800;
  int largeur_min = 360;
  int hauteur_min = 560;
  bool redimensionnable = true;
  /** Lets WebKitWebDriver start and drive the window (korvel --automation). */
  bool automation = false;
};

/** The application origin: the web view loads everything from the asset store under it. */
inline constexpr std::string_view SCHEMA_APPLICATION = "korvel";
inline constexpr std::string_view ORIGINE_APPLICATION = "korvel://app";

/**
 * Sent with every HTML answer of the application origin. The native bridge is a script message
 * handler, so besides the origin itself only loopback is reachable.
 */
inline constexpr std::string_view POLITIQUE_SECURITE =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "img-src 'self' data: blob:; "
    "font-src 'self' data:; "
    "connect-src 'self' ipc: korvel://app http://127.0.0.1:* http://localhost:*";

/** Builds the configuration (on the large-stack thread at start-up). */
[[nodiscard]] Resultat<ConfigurationApplication> construire_configuration(bool automation);

}  // namespace korvel
