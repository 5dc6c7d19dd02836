#pragma once
// Starting a helper program (the desktop's opener) without a shell and without waiting for it.

#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"

namespace korvel::posix {

/**
 * Starts `programme` (looked up in PATH) with the arguments as given — never through a shell, so
 * no argument can become a command — and returns at once. A background thread reaps the child
 * so that no zombie remains. Fails with the system's description when it cannot be started.
 */
[[nodiscard]] Resultat<Rien> lancer_detache(const std::string& programme, const std::vector<std::string>& arguments);

/** Ends this process when the process that started it ends (a test driver that died). */
void terminer_avec_le_parent();

/**
 * For the name of a temporary file that carries its writer's process id, `reste` being what
 * follows the name's fixed prefix ("<pid>-…"): whether that writer is gone, so that the file can
 * only be what a killed or interrupted write left behind. A malformed name, this process or a
 * process that still exists (or that this user cannot see) is never "gone".
 */
[[nodiscard]] bool ecrivain_disparu(std::string_view reste);

}  // namespace korvel::posix
