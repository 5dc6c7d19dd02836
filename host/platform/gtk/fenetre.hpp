#pragma once
// The window layer, seen from the rest of the host: no GTK type crosses this header.

#include <memory>

#include "assets/magasin_actifs.hpp"
#include "commandes/contexte_hote.hpp"
#include "commandes/table_commandes.hpp"
#include "commun/resultat.hpp"
#include "configuration.hpp"

namespace korvel::plateforme {

/** True when a graphical display (X11 or Wayland) can be reached. */
[[nodiscard]] bool affichage_disponible();

/** Whether this start may open the window of this user's profile. */
enum class IssueInstance {
  /** This start is the profile's only copy. */
  seule,
  /** Another copy holds the profile and was asked, over the session bus, to come to the front. */
  deja_ouverte_au_premier_plan,
  /** Another copy holds the profile and there is no session bus to reach it. */
  deja_ouverte,
};

/** This start's hold on the profile (its name on the session bus and the profile lock). */
class Instance {
 public:
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance();
  [[nodiscard]] IssueInstance issue() const { return issue_; }

  struct Etat;
  Instance(std::unique_ptr<Etat> etat, IssueInstance issue);
  [[nodiscard]] Etat& etat() const { return *etat_; }

 private:
  std::unique_ptr<Etat> etat_;
  IssueInstance issue_;
};

/**
 * Claims this user's profile before anything is built: one window per profile. A start under
 * WebKitWebDriver (`automation`) never hands over to another copy. Fails when the profile folder
 * cannot be used.
 */
[[nodiscard]] Resultat<std::unique_ptr<Instance>> prendre_instance(const ConfigurationApplication& configuration);

/**
 * Opens the main window on the application origin and runs the event loop until the window is
 * closed. `instance` is the profile's only copy (`IssueInstance::seule`); `lanceur` opens files the
 * page saved through the window's file endpoint when it asks to. Fails only when the
 * toolkit cannot start.
 */
[[nodiscard]] Resultat<Rien> executer_application(Instance& instance, const ConfigurationApplication& configuration,
                                                  const TableCommandes& commandes, const actifs::MagasinActifs& magasin,
                                                  ReglagesImpression& impression,
                                                  const std::shared_ptr<lan::RuntimeLan>& lan,
                                                  fichiers::Lanceur lanceur);

}  // namespace korvel::plateforme
