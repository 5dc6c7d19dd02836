/*
 * Runs a configuration builder on its own pthread with a PILE_CONFIGURATION stack and waits for
 * it. It then returns the built configuration, or prints a diagnostic to stderr and exits with
 * CODE_ECHEC_CONFIGURATION. The thread writes its result into a TravailConfiguration on the
 * caller's stack, and the join orders that write before the caller reads it.
 */
#include "demarrage.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace korvel {

namespace {

struct TravailConfiguration {
  const std::function<Resultat<ConfigurationApplication>()>* construire;
  // Stays empty if the builder never stored a result; the caller reports that case as "aucun
  // résultat".
  std::optional<Resultat<ConfigurationApplication>> resultat;
};

extern "C" void* executer_travail(void* donnees) {
  auto* travail = static_cast<TravailConfiguration*>(donnees);
  travail->resultat.emplace((*travail->construire)());
  return nullptr;
}

[[noreturn]] void arreter(const char* message, int code) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::exit(code);
}

}  // namespace

ConfigurationApplication configuration_sur_pile_large(
    const std::function<Resultat<ConfigurationApplication>()>& construire) {
  TravailConfiguration travail{&construire, std::nullopt};
  pthread_attr_t attributs;
  if (pthread_attr_init(&attributs) != 0) arreter("unable to create thread with 8MiB stack", CODE_ECHEC_CONFIGURATION);
  // pthread_attr_destroy acts as the deleter, so the attributes are destroyed when the function
  // returns normally.
  const auto liberer = std::unique_ptr<pthread_attr_t, int (*)(pthread_attr_t*)>(&attributs, pthread_attr_destroy);
  pthread_t fil{};
  if (pthread_attr_setstacksize(&attributs, PILE_CONFIGURATION) != 0 ||
      pthread_create(&fil, &attributs, executer_travail, &travail) != 0) {
    arreter("unable to create thread with 8MiB stack", CODE_ECHEC_CONFIGURATION);
  }
  pthread_join(fil, nullptr);
  if (!travail.resultat || !*travail.resultat) {
    const std::string detail = travail.resultat ? travail.resultat->erreur() : "aucun résultat";
    std::fprintf(stderr, "Configuration de l'application impossible : %s\n", detail.c_str());
    std::exit(CODE_ECHEC_CONFIGURATION);
  }
  // Moving out of the Resultat selects the rvalue valeur() overload, so the configuration's
  // strings are moved rather than copied.
  return std::move(*travail.resultat).valeur();
}

}  // namespace korvel
