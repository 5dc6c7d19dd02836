// The state file under a crash: a real process writes it in a loop and is killed (SIGKILL) at
// random moments; after every kill the file must be one the writer wrote whole, readable, never
// older than before, and the temporary files of dead writers must not pile up.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "etat_numerote.hpp"
#include "lan/fichier_etat.hpp"
#include "platform/posix/descripteur.hpp"

extern char** environ;

namespace {

using korvel::lan::test::texte_etat_numerote;
namespace fs = std::filesystem;

constexpr int TUERIES = 50;

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

std::size_t temporaires(const fs::path& dossier) {
  std::size_t nombre = 0;
  for (const auto& entree : fs::directory_iterator(dossier)) {
    if (entree.path().filename().string().starts_with("wifi_state.json.tmp-")) ++nombre;
  }
  return nombre;
}

/** Starts the looping writer on `chemin` and returns once it has written the file a first time. */
pid_t lancer_ecrivain(const fs::path& chemin) {
  std::array<int, 2> tube{};
  if (::pipe2(tube.data(), O_CLOEXEC) != 0) return -1;
  const korvel::posix::Descripteur lecture(tube[0]);
  korvel::posix::Descripteur ecriture(tube[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ecriture.get(), STDOUT_FILENO);
  std::string programme = KORVEL_ECRIVAIN_EN_BOUCLE;
  std::string argument = chemin.string();
  std::array<char*, 3> arguments{programme.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int erreur = ::posix_spawn(&pid, programme.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ecriture.reinitialiser();
  if (erreur != 0) return -1;
  std::array<char, 8> annonce{};
  if (::read(lecture.get(), annonce.data(), annonce.size()) <= 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST(EcritureInterrompue, FichierEtatToujoursAncienOuNouveauApresSigkill) {
  const auto dossier = fs::temp_directory_path() / ("korvel-ecriture-" + std::to_string(::getpid()));
  fs::remove_all(dossier);
  fs::create_directories(dossier);
  const auto chemin = dossier / "wifi_state.json";

  std::mt19937 hasard(std::random_device{}());
  std::uniform_int_distribution<int> delai_us(0, 20000);
  std::uint64_t revision_precedente = 0;
  int tues_pendant_ecriture = 0;
  for (int i = 0; i < TUERIES; ++i) {
    const pid_t pid = lancer_ecrivain(chemin);
    ASSERT_GT(pid, 0) << "écrivain non lancé";
    std::this_thread::sleep_for(std::chrono::microseconds(delai_us(hasard)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int etat = 0;
    ASSERT_EQ(::waitpid(pid, &etat, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL) << "l'écrivain s'est arrêté de lui-même";

    const auto texte = lire(chemin);
    const auto lu = korvel::lan::lire_etat_sauvegarde(texte);
    ASSERT_TRUE(lu.has_value()) << "fichier illisible après la tuerie " << i;
    // Whole: exactly the content written for its revision, not a mix of two writes.
    ASSERT_EQ(texte, texte_etat_numerote(lu->revision)) << "fichier déchiré après la tuerie " << i;
    ASSERT_GE(lu->revision, revision_precedente) << "le fichier est revenu en arrière";
    revision_precedente = lu->revision;
    if (temporaires(dossier) > 0) ++tues_pendant_ecriture;
    // The next writer clears what dead ones left: at most the last one's temporary file remains.
    ASSERT_LE(temporaires(dossier), 1U) << "fichiers temporaires accumulés";
  }
  // Some kills must have landed in the middle of a write, or this tested nothing.
  EXPECT_GT(tues_pendant_ecriture, 0);
  std::cout << TUERIES << " tueries, " << tues_pendant_ecriture << " pendant une écriture, révision finale "
            << revision_precedente << "\n";
  fs::remove_all(dossier);
}

TEST(EcritureInterrompue, SeulsLesTemporairesDeProcessusMortsSontRetires) {
  const auto dossier = fs::temp_directory_path() / ("korvel-temporaires-" + std::to_string(::getpid()));
  fs::remove_all(dossier);
  fs::create_directories(dossier);
  // A process that has ended and been reaped: its id names no running process.
  const pid_t mort = ::fork();
  if (mort == 0) ::_exit(0);
  ASSERT_GT(mort, 0);
  ASSERT_EQ(::waitpid(mort, nullptr, 0), mort);
  struct Cas {
    std::string nom;
    bool garde;
  };
  const std::array cas = {
      Cas{"wifi_state.json.tmp-" + std::to_string(mort) + "-3", false},
      Cas{"wifi_state.json.tmp-1-0", true},  // a live process may still be writing it
      Cas{"wifi_state.json.tmp-" + std::to_string(::getpid()) + "-9", true},
      Cas{"wifi_state.json.tmp-abc-1", true},
      Cas{"wifi_state.json.tmp-" + std::to_string(mort), true},
      Cas{"autre.json.tmp-" + std::to_string(mort) + "-0", true},
  };
  for (const auto& c : cas) std::ofstream(dossier / c.nom) << "{}";
  ASSERT_TRUE(korvel::lan::ecrire_fichier_etat(dossier / "wifi_state.json", texte_etat_numerote(1)));
  for (const auto& c : cas) EXPECT_EQ(fs::exists(dossier / c.nom), c.garde) << c.nom;
  EXPECT_EQ(lire(dossier / "wifi_state.json"), texte_etat_numerote(1));
  fs::remove_all(dossier);
}

}  // namespace
