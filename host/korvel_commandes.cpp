// korvel-commandes: the native command table over JSON lines, without a window.
// In:  {"id":…,"commande":"…","arguments":{…}}      one object per line
// Out: {"id":…,"ok":true,"resultat":…} or {"id":…,"ok":false,"erreur":"…"}

#include <iostream>
#include <string>

#include "assets/magasin_actifs.hpp"
#include "commandes/commandes_natives.hpp"

namespace {

// Turns one input line into exactly one reply object. Parse errors and requests that are not
// objects become ok:false replies instead of exceptions, so one bad line never stops the read
// loop.
nlohmann::json traiter_ligne(const korvel::TableCommandes& table, const std::string& ligne) {
  nlohmann::json requete;
  try {
    requete = nlohmann::json::parse(ligne);
  } catch (const nlohmann::json::exception& erreur) {
    return {{"id", nullptr}, {"ok", false}, {"erreur", std::string("Ligne JSON invalide : ") + erreur.what()}};
  }
  // The id is echoed back whatever its JSON type; it is null when the request is not an object or
  // has no id.
  const nlohmann::json id = requete.is_object() && requete.contains("id") ? requete["id"] : nlohmann::json();
  if (!requete.is_object() || !requete.contains("commande") || !requete["commande"].is_string()) {
    return {{"id", id}, {"ok", false}, {"erreur", "Requête invalide : le champ « commande » (texte) est obligatoire."}};
  }
  // A request without "arguments" passes JSON null to the command.
  const nlohmann::json arguments = requete.contains("arguments") ? requete["arguments"] : nlohmann::json();
  const auto resultat = table.executer(requete["commande"].get<std::string>(), arguments);
  if (!resultat) return {{"id", id}, {"ok", false}, {"erreur", resultat.erreur()}};
  // A successful command with no value answers "resultat": null.
  const nlohmann::json valeur = resultat.valeur() ? nlohmann::json(*resultat.valeur()) : nlohmann::json();
  return {{"id", id}, {"ok", true}, {"resultat", valeur}};
}

}  // namespace

int main() {
  // Only C++ streams are used, so unsyncing them from C stdio only speeds up reading and writing.
  std::ios::sync_with_stdio(false);
  korvel::ContexteHote contexte;
  contexte.magasin = &korvel::actifs::magasin_integre();
  const auto table = korvel::creer_table_commandes(contexte);

  std::string ligne;
  while (std::getline(std::cin, ligne)) {
    // Lines holding only spaces, tabs or carriage returns get no reply, so every reply still
    // matches one request.
    if (ligne.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Invalid UTF-8 from a caller must not end the process either.
    std::cout << traiter_ligne(table, ligne).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
              << std::flush;
  }
  return 0;
}
