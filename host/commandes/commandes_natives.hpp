#pragma once

#include "commandes/contexte_hote.hpp"
#include "commandes/table_commandes.hpp"

namespace korvel {

/** The one place where native commands are registered, for the window and korvel-commandes alike. */
[[nodiscard]] TableCommandes creer_table_commandes(ContexteHote& contexte);

}  // namespace korvel
