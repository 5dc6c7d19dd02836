// korvel: the desktop application. Without arguments it opens the main window; see usage().

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "assets/magasin_actifs.hpp"
#include "commandes/commandes_natives.hpp"
#include "demarrage.hpp"
#include "navigateur/serveur_navigateur.hpp"
#include "platform/gtk/fenetre.hpp"
#include "platform/posix/processus.hpp"
#include "version.hpp"

namespace {

constexpr std::string_view USAGE =
    "Utilisation : korvel [--navigateur [--port N]] [--automation] [--version] [--help]\n"
    "  (sans option)   ouvre la fenêtre de KORVEL Agence Immobilière Pro (une seule par utilisateur :\n"
    "                  un second lancement ramène la fenêtre déjà ouverte au premier plan)\n"
    "  --navigateur    n'ouvre pas de fenêtre : sert l'application sur http://127.0.0.1 uniquement,\n"
    "                  à ouvrir dans un navigateur de cet ordinateur\n"
    "  --port N        port du mode navigateur (47830 par défaut)\n"
    "  --automation    laisse WebKitWebDriver démarrer et piloter la fenêtre\n"
    "  --version       affiche la version et quitte\n"
    "  --help          affiche cette aide et quitte\n"
    "Données : ~/.local/share/korvel (ou $XDG_DATA_HOME/korvel).\n"
    "Documents enregistrés : ~/Documents/KORVEL Agence Immobiliere Pro (ou sous $XDG_DOCUMENTS_DIR).\n";

constexpr std::string_view DEJA_OUVERTE =
    "KORVEL Agence Immobilière Pro est déjà ouvert pour cet utilisateur : utilisez la fenêtre déjà ouverte.\n";

constexpr std::string_view SANS_AFFICHAGE =
    "Aucun affichage graphique n'est disponible : la fenêtre de KORVEL Agence Immobilière Pro ne peut pas "
    "s'ouvrir.\n"
    "Pour utiliser l'application dans un navigateur de cet ordinateur, lancez :\n"
    "  korvel --navigateur\n"
    "puis ouvrez l'adresse affichée (http://127.0.0.1:47830/ par défaut ; --port N pour en choisir une autre).\n";

struct Options {
  bool aide = false;
  bool version = false;
  bool navigateur = false;
  bool automation = false;
  bool port_choisi = false;
  std::uint16_t port = korvel::navigateur::PORT_NAVIGATEUR;
};

std::atomic<bool> arret_demande{false};

extern "C" void demander_arret(int) { arret_demande.store(true); }

/** Reads the options; on a wrong one, the French sentence that says what is wrong. */
std::optional<std::string> lire_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      options.aide = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--navigateur") {
      options.navigateur = true;
    } else if (option == "--automation") {
      options.automation = true;
    } else if (option == "--port") {
      if (i + 1 >= argc) return "L'option --port attend un numéro de port.";
      const std::string valeur = argv[++i];
      char* fin = nullptr;
      const unsigned long port = std::strtoul(valeur.c_str(), &fin, 10);
      if (valeur.empty() || *fin != '\0' || port > 65535) return "Port invalide : « " + valeur + " » (de 0 à 65535).";
      options.port = static_cast<std::uint16_t>(port);
      options.port_choisi = true;
    } else {
      return "Option inconnue : « " + std::string(option) + " ».";
    }
  }
  return std::nullopt;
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
  if (const auto faute = lire_options(argc, argv, options)) {
    std::cerr << *faute << "\n" << USAGE;
    return 2;
  }
  if (options.aide) {
    std::cout << USAGE;
    return 0;
  }
  if (options.version) {
    std::cout << "KORVEL Agence Immobilière Pro " << korvel::VERSION << "\n";
    return 0;
  }
  const auto& magasin = korvel::actifs::magasin_integre();
  if (options.navigateur) return servir_navigateur(magasin, options);
  if (!korvel::plateforme::affichage_disponible()) {
    std::cerr << SANS_AFFICHAGE;
    return 2;
  }

  // A window started by WebKitWebDriver must not outlive it.
  if (options.automation) korvel::posix::terminer_avec_le_parent();

  // One window per user profile: a second start is settled before anything is built.
  korvel::ConfigurationApplication identite;
  identite.automation = options.automation;
  const auto instance = korvel::plateforme::prendre_instance(identite);
  if (!instance) {
    std::cerr << "Erreur au démarrage de l'application KORVEL : " << instance.erreur() << "\n";
    return 1;
  }
  switch (instance.valeur()->issue()) {
    case korvel::plateforme::IssueInstance::seule: break;
    case korvel::plateforme::IssueInstance::deja_ouverte_au_premier_plan: return 0;
    case korvel::plateforme::IssueInstance::deja_ouverte:
      // Without a session bus nothing could be brought to the front, which the exit status says.
      std::cerr << DEJA_OUVERTE;
      return 1;
  }

  // 1. The LAN runtime exists before the window, stopped, with its initial state.
  korvel::ContexteHote contexte;
  contexte.magasin = &magasin;
  // 2. The command table that the bridge dispatches through.
  const auto commandes = korvel::creer_table_commandes(contexte);
  // 3. The configuration, built on its large-stack thread.
  const auto configuration =
      korvel::configuration_sur_pile_large([&options] { return korvel::construire_configuration(options.automation); });
  // 4. The window and its event loop, until the window is closed.
  const auto execution = korvel::plateforme::executer_application(*instance.valeur(), configuration, commandes, magasin,
                                                                  *contexte.impression, contexte.lan, contexte.lanceur);
  if (!execution) {
    std::cerr << "Erreur au démarrage de l'application KORVEL : " << execution.erreur() << "\n";
    return 1;
  }
  return 0;
}
