#pragma once
// An exclusive advisory lock on a file, held by this process for as long as the object lives.

#include <chrono>
#include <filesystem>
#include <optional>

#include "commun/resultat.hpp"
#include "platform/posix/descripteur.hpp"

namespace korvel::posix {

/**
 * Held while it lives: the lock goes with the descriptor (flock), so the system releases it when
 * the process ends, even by a crash. The descriptor is close-on-exec, so helper processes started
 * later never keep it.
 */
class VerrouExclusif {
 public:
  explicit VerrouExclusif(Descripteur descripteur) : descripteur_(std::move(descripteur)) {}

 private:
  Descripteur descripteur_;
};

/**
 * Takes the lock on `fichier` (created owner-only with its folders if missing), trying again for up
 * to `attente` while another process holds it. Empty when it is still held after that; an error
 * when the file cannot be opened.
 */
[[nodiscard]] Resultat<std::optional<VerrouExclusif>> prendre_verrou(const std::filesystem::path& fichier,
                                                                     std::chrono::milliseconds attente);

}  // namespace korvel::posix
