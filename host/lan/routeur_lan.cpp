#include "lan/routeur_lan.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lan/acces_api.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/limites.hpp"

namespace korvel::lan {

namespace {

using nlohmann::json;

struct Route {
  std::string_view methode;
  std::string_view chemin;
  // Runs with the shared state locked; the body was parsed before the lock was taken.
  ReponseApi (*operation)(EtatPartage&, std::int64_t, const RequeteHttp&, json& corps);
};

/** The `depuis` parameter: a revision in decimal digits, or nothing. */
std::optional<std::uint64_t> revision_depuis(std::string_view chaine_requete) {
  return entier_decimal(parametre_requete(chaine_requete, "depuis"));
}

const std::array ROUTES = {
    Route{"GET", "/api/wifi/info", [](EtatPartage& e, std::int64_t, const RequeteHttp&, json&) { return info(e); }},
    Route{"GET", "/api/wifi/salt",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json&) {
            return chercher_sel(e, parametre_requete(r.chaine_requete, "identifiant"), t, r.adresse_client);
          }},
    Route{"POST", "/api/wifi/rejoindre",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json& c) {
            return rejoindre(e, c, t, r.adresse_client);
          }},
    Route{"POST", "/api/wifi/login",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json& c) {
            return connecter(e, c, t, r.adresse_client);
          }},
    Route{"GET", "/api/wifi/snapshot",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json&) {
            return lire_snapshot(e, r.jeton, t, r.etiquettes_connues, revision_depuis(r.chaine_requete));
          }},
    Route{"POST", "/api/wifi/mutate",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json& c) {
            return muter(e, r.jeton, std::move(c), t);
          }},
    Route{"POST", "/api/wifi/logout",
          [](EtatPartage& e, std::int64_t, const RequeteHttp& r, json&) { return deconnecter(e, r.jeton); }},
};

std::string minuscules(std::string_view texte) {
  std::string sortie(texte);
  for (auto& c : sortie) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return sortie;
}

ReponseHttp refus_http(CodeRefus code, std::string message) {
  return reponse_json(403, Refus{code, std::move(message)});
}

/**
 * Refuses API requests that a web page elsewhere could make through a browser on the network: a
 * host name other than an address (DNS rebinding always arrives under a name), and posts that
 * are not JSON or that come from a page of another origin.
 */
std::optional<ReponseHttp> refus_origine(const AccesApi& runtime, const RequeteHttp& requete) {
  if (!runtime.hote_autorise(requete.hote)) {
    return refus_http(CodeRefus::hote_refuse, "Requête refusée : adresse de l'appareil maître non reconnue.");
  }
  if (requete.methode != "POST") return std::nullopt;
  if (!requete.origine.empty() && minuscules(requete.origine) != "http://" + minuscules(requete.hote)) {
    return refus_http(CodeRefus::origine_refusee,
                      "Requête refusée : elle ne vient pas de l'application servie par l'appareil maître.");
  }
  // A post without a body (a logout) carries nothing to parse, so its type does not matter; any
  // other body must be declared JSON, which a page elsewhere cannot send without asking first.
  if (requete.corps.empty()) return std::nullopt;
  const std::string_view type = requete.type_contenu;
  const auto fin = type.find(';');
  auto media = minuscules(type.substr(0, fin));
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.pop_back();
  if (media != "application/json") {
    return refus_http(CodeRefus::type_contenu_refuse, "Requête refusée : le contenu envoyé doit être du JSON.");
  }
  return std::nullopt;
}

}  // namespace

bool profondeur_acceptable(std::string_view texte, std::size_t maximum) {
  std::size_t profondeur = 0;
  bool dans_texte = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (dans_texte) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the text
      } else if (c == '"') {
        dans_texte = false;
      }
    } else if (c == '"') {
      dans_texte = true;
    } else if (c == '[' || c == '{') {
      if (++profondeur > maximum) return false;
    } else if ((c == ']' || c == '}') && profondeur > 0) {
      --profondeur;
    }
  }
  return true;
}

json corps_json(const std::string& corps) {
  // The depth is checked by a plain scan first, because the parser recurses; the parse itself
  // takes no per-value callback, which would make it rescan containers and grow with the square
  // of the body.
  if (!profondeur_acceptable(corps, PROFONDEUR_JSON_MAX)) return json::object();
  auto valeur = json::parse(corps, nullptr, false);
  if (valeur.is_discarded() || !valeur.is_object()) return json::object();
  return valeur;
}

ReponseHttp router_lan(AccesApi& runtime, const actifs::MagasinActifs* magasin, RequeteHttp& requete) {
  if (requete.ligne_invalide) return reponse_texte(400, "Bad Request");
  if (requete.methode == "OPTIONS") return reponse_texte(204, "");
  for (const auto& route : ROUTES) {
    if (route.methode == requete.methode && route.chemin == requete.chemin) {
      if (auto refus = refus_origine(runtime, requete)) return *refus;
      // Parsed before the lock is taken: a large body never holds up the other requests, nor the
      // principal's commands.
      json corps = requete.methode == "POST" ? corps_json(requete.corps) : json::object();
      // A record beyond the bounds is refused before the lock too: neither measuring it nor
      // freeing it ever holds the shared state.
      if (route.chemin == "/api/wifi/mutate") {
        if (auto refus = refus_enregistrement(corps)) return reponse_json(refus->code, refus->corps);
      }
      return runtime.traiter_api([&](EtatPartage& etat, std::int64_t maintenant) {
        return route.operation(etat, maintenant, requete, corps);
      });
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
