#pragma once
// Start-up steps that do not depend on the window toolkit.

#include <cstddef>
#include <functional>

#include "configuration.hpp"

namespace korvel {

inline constexpr std::size_t PILE_CONFIGURATION = std::size_t{8} * 1024 * 1024;
inline constexpr int CODE_ECHEC_CONFIGURATION = 101;

/**
 * Runs the configuration builder on its own thread with an 8 MiB stack and waits for it. Prints
 * the diagnostic and ends the process when the thread cannot be created or the builder fails.
 */
[[nodiscard]] ConfigurationApplication configuration_sur_pile_large(
    const std::function<Resultat<ConfigurationApplication>()>& construire);

}  // namespace korvel
