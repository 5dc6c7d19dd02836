/*
 * Checks that configuration_sur_pile_large runs its builder on a thread with at least
 * PILE_CONFIGURATION of stack and returns what the builder made, and that a failing builder ends
 * the process with CODE_ECHEC_CONFIGURATION and its message.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include "demarrage.hpp"

namespace korvel {
namespace {

TEST(Demarrage, ConfigurationConstruiteSurUnePileDe8Mio) {
  std::size_t pile = 0;
  const auto configuration = configuration_sur_pile_large([&pile] {
    pthread_attr_t attributs;
    // The stack size is read inside the callback, so it measures the thread that actually builds
    // the configuration.
    pthread_getattr_np(pthread_self(), &attributs);
    pthread_attr_getstacksize(&attributs, &pile);
    pthread_attr_destroy(&attributs);
    return construire_configuration(true);
  });
  EXPECT_GE(pile, PILE_CONFIGURATION);
  EXPECT_TRUE(configuration.automation);
  EXPECT_EQ(configuration.titre_fenetre, "KORVEL Agence Immobilière Pro");
  EXPECT_EQ(configuration.identifiant, "com.korvel.agence-immobiliere");
  EXPECT_EQ(std::pair(configuration.largeur, configuration.hauteur), std::pair(1200, 800));
  EXPECT_EQ(std::pair(configuration.largeur_min, configuration.hauteur_min), std::pair(360, 560));
}

TEST(DemarrageDeathTest, EchecDeConfigurationTermineAvecLeCode101) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run; the
  // message is matched against stderr.
  EXPECT_EXIT((void)configuration_sur_pile_large([] { return Resultat<ConfigurationApplication>(Erreur{"essai"}); }),
              ::testing::ExitedWithCode(CODE_ECHEC_CONFIGURATION), "Configuration de l'application impossible : essai");
}

}  // namespace
}  // namespace korvel
