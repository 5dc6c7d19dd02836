// korvel: the desktop application. Without arguments it opens the main window; see usage().

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "assets/magasin_actifs.hpp"
#include "commandes/commandes_natives.hpp"
#include "demarrage.hpp"
#include "navigateur/serveur_navigateur.hpp"
#include "platform/gtk/fenetre.hpp"
#include "platform/posix/processus.hpp"

namespace {

constexpr std::string_view USAGE =
    "Utilisation : korvel [--navigateur [--port N]] [--automation]\n"
    "  (sans option)   ouvre la fenêtre de KORVEL Agence Immobilière Pro\n"
    "  --navigateur    n'ouvre pas de fenêtre : sert l'application sur http://127.0.0.1 uniquement,\n"
    "                  à ouvrir dans un navigateur de cet ordinateur\n"
    "  --port N        port du mode navigateur (47830 par défaut)\n"
    "  --automation    laisse WebKitWebDriver démarrer et piloter la fenêtre\n";

constexpr std::string_view SANS_AFFICHAGE =
    "Aucun affichage graphique n'est disponible : la fenêtre de KORVEL Agence Immobilière Pro ne peut pas "
    "s'ouvrir.\n"
    "Pour utiliser l'application dans un navigateur de cet ordinateur, lancez :\n"
    "  korvel --navigateur\n"
    "puis ouvrez l'adresse affichée (http://127.0.0.1:47830/ par défaut ; --port N pour en choisir une autre).\n";

struct Options {
  bool navigateur = false;
  bool automation = false;
  bool port_choisi = false;
  std::uint16_t port = korvel::navigateur::PORT_NAVIGATEUR;
};

std::atomic<bool> arret_demande{false};

extern "C" void demander_arret(int) { arret_demande.store(true); }

bool lire_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--navigateur") {
      options.navigateur = true;
    } else if (option == "--automation") {
      options.automation = true;
    } else if (option == "--port" && i + 1 < argc) {
      const std::string valeur = argv[++i];
      char* fin = nullptr;
      const unsigned long port = std::strtoul(valeur.c_str(), &fin, 10);
      if (valeur.empty() || *fin != '\0' || port > 65535) return false;
      options.port = static_cast<std::uint16_t>(port);
      options.port_choisi = true;
    } else {
      return false;
    }
  }
  return true;
}

int servir_navigateur(const korvel::actifs::MagasinActifs& magasin, const Options& options) {
  std::signal(SIGINT, demander_arret);
  std::signal(SIGTERM, demander_arret);
  std::signal(SIGPIPE, SIG_IGN);
  const auto annoncer = [](const std::string& adresse) {
    std::cout << "KORVEL Agence Immobilière Pro est servi sur " << adresse
              << " (cet ordinateur uniquement). Ctrl+C pour arrêter.\n"
              << std::flush;
  };
  auto resultat = korvel::navigateur::servir(magasin, options.port, annoncer, arret_demande);
  // The usual port may be taken by another copy: fall back to a free one unless a port was asked for.
  if (!resultat && !options.port_choisi) resultat = korvel::navigateur::servir(magasin, 0, annoncer, arret_demande);
  if (!resultat) {
    std::cerr << resultat.erreur() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!lire_options(argc, argv, options)) {
    std::cerr << USAGE;
    return 2;
  }
  const auto& magasin = korvel::actifs::magasin_integre();
  if (options.navigateur) return servir_navigateur(magasin, options);
  if (!korvel::plateforme::affichage_disponible()) {
    std::cerr << SANS_AFFICHAGE;
    return 2;
  }

  // A window started by WebKitWebDriver must not outlive it.
  if (options.automation) korvel::posix::terminer_avec_le_parent();

  // 1. The LAN runtime exists before the window, stopped, with its initial state.
  korvel::ContexteHote contexte;
  contexte.magasin = &magasin;
  // 2. The command table that the bridge dispatches through.
  const auto commandes = korvel::creer_table_commandes(contexte);
  // 3. The configuration, built on its large-stack thread.
  const auto configuration =
      korvel::configuration_sur_pile_large([&options] { return korvel::construire_configuration(options.automation); });
  // 4. The window and its event loop, until the window is closed.
  const auto execution =
      korvel::plateforme::executer_application(configuration, commandes, magasin, *contexte.impression, contexte.lan);
  if (!execution) {
    std::cerr << "Erreur au démarrage de l'application KORVEL : " << execution.erreur() << "\n";
    return 1;
  }
  return 0;
}
