#pragma once

#include "commandes/table_commandes.hpp"
#include "contexte_hote.hpp"

namespace korvel {

/** The one place where native commands are registered, for the window and korvel-commandes alike. */
[[nodiscard]] TableCommandes creer_table_commandes(ContexteHote& contexte);

}  // namespace korvel
