#include "lan/routeur_lan.hpp"

#include <array>
#include <functional>
#include <string_view>

#include "lan/collaborateurs.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/limites.hpp"
#include "lan/runtime_lan.hpp"

namespace korvel::lan {

namespace {

using nlohmann::json;

struct Route {
  std::string_view methode;
  std::string_view chemin;
  ReponseApi (*operation)(EtatPartage&, std::int64_t, const RequeteHttp&);
};

const std::array ROUTES = {
    Route{"GET", "/api/wifi/info", [](EtatPartage& e, std::int64_t, const RequeteHttp&) { return info(e); }},
    Route{"GET", "/api/wifi/salt",
          [](EtatPartage& e, std::int64_t, const RequeteHttp& r) {
            return chercher_sel(e, parametre_requete(r.chaine_requete, "identifiant"));
          }},
    Route{"POST", "/api/wifi/rejoindre",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r) { return rejoindre(e, corps_json(r.corps), t); }},
    Route{"POST", "/api/wifi/login",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r) { return connecter(e, corps_json(r.corps), t); }},
    Route{"GET", "/api/wifi/snapshot",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r) { return lire_snapshot(e, r.jeton, t); }},
    Route{
        "POST", "/api/wifi/mutate",
        [](EtatPartage& e, std::int64_t t, const RequeteHttp& r) { return muter(e, r.jeton, corps_json(r.corps), t); }},
    Route{"POST", "/api/wifi/logout",
          [](EtatPartage& e, std::int64_t, const RequeteHttp& r) { return deconnecter(e, r.jeton); }},
};

}  // namespace

json corps_json(const std::string& corps) {
  bool trop_profond = false;
  const json::parser_callback_t garde = [&](int profondeur, json::parse_event_t evenement, json&) {
    if ((evenement == json::parse_event_t::object_start || evenement == json::parse_event_t::array_start) &&
        static_cast<std::size_t>(profondeur) > PROFONDEUR_JSON_MAX) {
      trop_profond = true;
      return false;
    }
    return true;
  };
  auto valeur = json::parse(corps, garde, false);
  if (trop_profond || valeur.is_discarded() || !valeur.is_object()) return json::object();
  return valeur;
}

ReponseHttp router_lan(RuntimeLan& runtime, const actifs::MagasinActifs* magasin, RequeteHttp& requete) {
  if (requete.ligne_invalide) return reponse_texte(400, "Bad Request");
  if (requete.methode == "OPTIONS") return reponse_texte(204, "");
  for (const auto& route : ROUTES) {
    if (route.methode == requete.methode && route.chemin == requete.chemin) {
      return runtime.traiter_api(
          [&](EtatPartage& etat, std::int64_t maintenant) { return route.operation(etat, maintenant, requete); });
    }
  }
  if (requete.methode == "GET" || requete.methode == "HEAD") {
    auto reponse = servir_statique(magasin, requete.chemin);
    // HTTP forbids a body in the answer to HEAD; the headers stay those of the GET answer.
    reponse.sans_corps = requete.methode == "HEAD";
    return reponse;
  }
  return reponse_texte(405, "Method Not Allowed");
}

}  // namespace korvel::lan
