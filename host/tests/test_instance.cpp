#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "instance.hpp"
#include "platform/posix/verrou.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;

TEST(Instance, UnNomDeBusParProfil) {
  const std::string id = "com.korvel.agence-immobiliere";
  EXPECT_EQ(identifiant_instance(id, "/home/a/.local/share/korvel/" + id, true), id);
  const auto autre = identifiant_instance(id, "/tmp/essai/korvel/" + id, false);
  const auto troisieme = identifiant_instance(id, "/tmp/essai2/korvel/" + id, false);
  EXPECT_NE(autre, troisieme);
  EXPECT_EQ(autre, identifiant_instance(id, "/tmp/essai/korvel/" + id, false));
  // A session-bus name: elements of letters, digits, '_' and '-', none starting with a digit.
  ASSERT_TRUE(autre.starts_with(id + ".profil_"));
  EXPECT_EQ(autre.size(), id.size() + 8 + 16);
  EXPECT_EQ(autre.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._-"), std::string::npos);
}

TEST(VerrouProfil, UnSeulDetenteurJusquASaFin) {
  const auto dossier = std::filesystem::temp_directory_path() / ("korvel-verrou-" + std::to_string(::getpid()));
  const auto fichier = dossier / "profil" / "instance.verrou";
  {
    auto premier = posix::prendre_verrou(fichier, 0ms);
    ASSERT_TRUE(premier.ok());
    ASSERT_TRUE(premier.valeur().has_value());
    EXPECT_EQ(std::filesystem::status(fichier).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Another open description of the same file is another holder, as another process would be.
    const auto debut = std::chrono::steady_clock::now();
    auto second = posix::prendre_verrou(fichier, 200ms);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second.valeur().has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 200ms);
  }
  auto apres = posix::prendre_verrou(fichier, 0ms);
  ASSERT_TRUE(apres.ok());
  EXPECT_TRUE(apres.valeur().has_value());

  // A folder that cannot be created is an error, not a lock held by someone else.
  const auto impossible = posix::prendre_verrou(fichier / "dessous" / "instance.verrou", 0ms);
  EXPECT_FALSE(impossible.ok());
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvel
