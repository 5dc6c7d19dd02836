#include "commandes/pont.hpp"

namespace korvel {

// Frozen and non-configurable so that no other script of the page can replace it; errors reach
// the page as the host's French text.
const std::string_view SCRIPT_PONT_NATIF = R"JS((() => {
  const gestionnaire = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvelNatif;
  if (!gestionnaire || window.korvelNatif) return;
  const invoke = (commande, args) =>
    gestionnaire
      .postMessage({ commande: String(commande), arguments: args === undefined ? {} : args })
      .then(
        (resultat) => (resultat === undefined ? null : resultat),
        (erreur) => Promise.reject(erreur && typeof erreur.message === 'string' ? erreur.message : String(erreur)),
      );
  Object.defineProperty(window, 'korvelNatif', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";

ResultatCommande traiter_message_pont(const TableCommandes& table, std::string_view message_json) {
  const auto message = nlohmann::json::parse(message_json, nullptr, false);
  if (message.is_discarded() || !message.is_object() || !message.contains("commande") ||
      !message["commande"].is_string()) {
    return Erreur{"Message invalide pour le pont natif : le nom de la commande manque."};
  }
  const nlohmann::json arguments = message.contains("arguments") ? message["arguments"] : nlohmann::json();
  return table.executer(message["commande"].get<std::string>(), arguments);
}

}  // namespace korvel
