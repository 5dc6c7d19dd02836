#pragma once
// RAII owner of a POSIX file descriptor: closed exactly once, movable, never copied.

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace korvel::posix {

class Descripteur {
 public:
  Descripteur() = default;
  explicit Descripteur(int fd) : fd_(fd) {}
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  Descripteur(Descripteur&& autre) noexcept : fd_(std::exchange(autre.fd_, -1)) {}
  Descripteur& operator=(Descripteur&& autre) noexcept {
    if (this != &autre) reinitialiser(std::exchange(autre.fd_, -1));
    return *this;
  }
  ~Descripteur() { reinitialiser(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valide() const { return fd_ >= 0; }
  explicit operator bool() const { return valide(); }

  /** Gives the descriptor up to a new owner (fdopendir, say), which will close it. */
  [[nodiscard]] int liberer() { return std::exchange(fd_, -1); }

  void reinitialiser(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

/** Writes all of `contenu` to `fd`, going on after interrupted or partial writes. */
[[nodiscard]] inline bool tout_ecrire(int fd, std::string_view contenu) {
  std::size_t ecrits = 0;
  while (ecrits < contenu.size()) {
    const auto n = ::write(fd, contenu.data() + ecrits, contenu.size() - ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    ecrits += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace korvel::posix
