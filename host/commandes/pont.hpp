#pragma once
// The bridge protocol: the page posts {"commande": text, "arguments": object}; the answer is the
// command's text or null, or a French error that rejects the page's promise.

#include <string_view>

#include "commandes/table_commandes.hpp"

namespace korvel {

/** The user script that defines window.korvelNatif.invoke in the application's pages. */
extern const std::string_view SCRIPT_PONT_NATIF;

/** Name of the script message handler behind the bridge. */
inline constexpr std::string_view GESTIONNAIRE_PONT = "korvelNatif";

[[nodiscard]] ResultatCommande traiter_message_pont(const TableCommandes& table, std::string_view message_json);

}  // namespace korvel
