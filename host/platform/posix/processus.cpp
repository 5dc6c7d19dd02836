/*
 * Starts helper programs with posix_spawnp without waiting for them, reaping each child on a
 * detached thread. It makes this process receive SIGTERM when its parent ends, and tells whether a
 * temporary file's writer is gone by probing that writer's process id with signal 0.
 */
#include "platform/posix/processus.hpp"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <thread>

#include "platform/posix/sockets.hpp"

extern char** environ;

namespace korvel::posix {

Resultat<Rien> lancer_detache(const std::string& programme, const std::vector<std::string>& arguments) {
  std::vector<std::string> copies;
  copies.reserve(arguments.size() + 1);
  copies.push_back(programme);
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  // argv points into the strings of copies, which must outlive the spawn call; argv[0] is the
  // program name itself, and the list ends with nullptr.
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int code = ::posix_spawnp(&pid, programme.c_str(), nullptr, nullptr, argv.data(), environ);
  if (code != 0) return Erreur{description_erreur(code)};
  std::thread([pid] {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Rien{};
}

void terminer_avec_le_parent() {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may already be gone between fork and prctl.
  if (::getppid() == 1) std::raise(SIGTERM);
}

bool ecrivain_disparu(std::string_view reste) {
  const auto tiret = reste.find('-');
  if (tiret == std::string_view::npos) return false;
  pid_t pid = 0;
  const auto [fin, code] = std::from_chars(reste.data(), reste.data() + tiret, pid);
  if (code != std::errc() || fin != reste.data() + tiret || pid <= 0 || pid == ::getpid()) return false;
  // Only ESRCH counts as gone; EPERM means the process exists but belongs to another user, so it
  // is kept as alive.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace korvel::posix
