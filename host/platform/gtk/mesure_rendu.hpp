#pragma once
// How the window and its start-up floor (korvel-plancher-fenetre) tell that a frame was painted,
// so that both are measured the same way: a script run in the page once it has loaded, which
// waits for the content, then for two animation frames (the second one starts only after the
// first one's paint).

#include <string>
#include <string_view>

namespace korvel::plateforme {

/** Environment variable that turns the measurement on; its value says what to wait for. */
inline constexpr const char* VARIABLE_MESURE_DEMARRAGE = "KORVEL_MESURE_DEMARRAGE";

/** Printed on standard output once the awaited frame was painted. */
inline constexpr const char* LIGNE_PREMIER_RENDU = "premier-rendu";

/**
 * The script for `webkit_web_view_call_async_javascript_function`. With an empty `marque` it waits
 * for #root to hold an element (the first frame with content); otherwise for the page's
 * performance mark of that name (for instance the lock screen's "korvel-verrou-peint"). A mark
 * name is letters, digits and dashes; anything else counts as no mark.
 */
[[nodiscard]] inline std::string script_attente_rendu(std::string_view marque) {
  constexpr std::string_view PERMIS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
  const bool avec_marque = !marque.empty() && marque.find_first_not_of(PERMIS) == std::string_view::npos;
  const std::string condition = avec_marque ? "performance.getEntriesByName('" + std::string(marque) + "').length > 0"
                                            : "document.getElementById('root')?.firstElementChild";
  return "while (!(" + condition + ")) await new Promise(r => setTimeout(r, 2));" +
         "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
         "return true;";
}

}  // namespace korvel::plateforme
