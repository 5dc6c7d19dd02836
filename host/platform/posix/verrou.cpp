/*
 * Takes an exclusive flock on a lock file, retrying every 50 ms until a deadline, and hands the
 * open descriptor to VerrouExclusif, so the lock lasts exactly as long as that object.
 */
#include "platform/posix/verrou.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace korvel::posix {

Resultat<std::optional<VerrouExclusif>> prendre_verrou(const std::filesystem::path& fichier,
                                                       std::chrono::milliseconds attente) {
  std::error_code erreur;
  std::filesystem::create_directories(fichier.parent_path(), erreur);
  if (erreur) return Erreur{"dossier " + fichier.parent_path().string() + " : " + erreur.message()};
  // O_NOFOLLOW makes open fail when the path is a symbolic link; mode 0600 applies only when the
  // file is created.
  Descripteur descripteur(::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!descripteur) return Erreur{fichier.string() + " : " + std::strerror(errno)};

  constexpr auto PAS = std::chrono::milliseconds(50);
  const auto fin = std::chrono::steady_clock::now() + attente;
  for (;;) {
    if (::flock(descripteur.get(), LOCK_EX | LOCK_NB) == 0) {
      return std::optional(VerrouExclusif(std::move(descripteur)));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return Erreur{fichier.string() + " : " + std::strerror(errno)};
    // A timeout is not an error: an empty optional reports that another holder still has the lock.
    // With attente at 0, only one try is made.
    if (std::chrono::steady_clock::now() >= fin) return std::optional<VerrouExclusif>();
    std::this_thread::sleep_for(PAS);
  }
}

}  // namespace korvel::posix
