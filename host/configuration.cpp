/*
 * Builds the default configuration, with only the automation flag taken from the caller, and
 * refuses it when the initial window is smaller than its minimum.
 */
#include "configuration.hpp"

namespace korvel {

Resultat<ConfigurationApplication> construire_configuration(bool automation) {
  ConfigurationApplication configuration;
  configuration.automation = automation;
  if (configuration.largeur < configuration.largeur_min || configuration.hauteur < configuration.hauteur_min) {
    return Erreur{"taille initiale de fenêtre inférieure au minimum"};
  }
  return configuration;
}

}  // namespace korvel
