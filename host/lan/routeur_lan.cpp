#include "lan/routeur_lan.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lan/acces_api.hpp"
#include "lan/chiffrement.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/limites.hpp"
#include "lan/protocole_telephones.hpp"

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

/** The query's text parameter `nom` as the body's `nom`; the sealed body itself as `boite_hex`. */
json enveloppe(const RequeteHttp& r, std::initializer_list<const char*> noms) {
  json corps = {{"boite_hex", en_hex(r.corps)}};
  for (const char* nom : noms) corps[nom] = parametre_requete(r.chaine_requete, nom);
  return corps;
}

// Reached directly: the server's name, and the three steps before a session, whose bodies and
// answers are sealed with keys derived from the invitation's secret (README.md).
const std::array ROUTES_DIRECTES = {
    Route{"GET", "/api/wifi/info", [](EtatPartage& e, std::int64_t, const RequeteHttp&, json&) { return info(e); }},
    Route{"POST", "/api/wifi/rejoindre",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json&) {
            return rejoindre(e, enveloppe(r, {"code", "appareil"}), t, r.adresse_client);
          }},
    Route{"POST", "/api/wifi/defi",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json&) {
            return demander_defi(e, parametre_requete(r.chaine_requete, "appareil"), t, r.adresse_client);
          }},
    Route{"POST", "/api/wifi/login",
          [](EtatPartage& e, std::int64_t t, const RequeteHttp& r, json&) {
            return connecter(e, enveloppe(r, {"appareil", "defi"}), t, r.adresse_client);
          }},
};

// Reached only inside a session's channel (POST /api/wifi/canal), each request sealed.
const std::array ROUTES_SESSION = {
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

constexpr std::string_view TYPE_SCELLE = "application/octet-stream";
constexpr std::string_view CHEMIN_CANAL = "/api/wifi/canal";

ReponseHttp refus_message() {
  return reponse_json(401, Refus{CodeRefus::message_refuse, std::string(MESSAGE_MESSAGE_REFUSE)});
}

/** An answer as the phone reads it once opened: a line of JSON (status, tag), then the body. */
std::string reponse_en_clair(const ReponseHttp& reponse) {
  TeteReponse tete{reponse.code, std::nullopt};
  for (const auto& [nom, valeur] : reponse.en_tetes) {
    if (nom == "ETag") tete.etag = valeur;
  }
  return json(tete).dump() + "\n" + (reponse.sans_corps ? std::string() : reponse.corps);
}

ReponseHttp scellee(std::string corps) {
  ReponseHttp reponse;
  reponse.type = TYPE_SCELLE;
  reponse.corps = std::move(corps);
  return reponse;
}

/**
 * Runs a route on the shared state: the body parsed and a record's bounds checked before the lock,
 * `garde` (if any) checked under it first. The key and context the operation named for sealing
 * its answer are handed back.
 */
ReponseHttp executer(AccesApi& runtime, const Route& route, const RequeteHttp& requete,
                     const std::function<bool(EtatPartage&)>& garde, std::string& cle, std::string_view& contexte) {
  // Parsed before the lock is taken: a large body never holds up the other requests, nor the
  // principal's commands. Sealed bodies are read by their route.
  json corps =
      requete.methode == "POST" && requete.type_contenu != TYPE_SCELLE ? corps_json(requete.corps) : json::object();
  // A record beyond the bounds is refused before the lock too: neither measuring it nor freeing
  // it ever holds the shared state.
  if (route.chemin == "/api/wifi/mutate") {
    if (auto refus = refus_enregistrement(corps)) return reponse_json(refus->code, refus->corps);
  }
  return runtime.traiter_api([&](EtatPartage& etat, std::int64_t maintenant) {
    if (garde && !garde(etat)) {
      return ReponseApi{401, Refus{CodeRefus::message_refuse, std::string(MESSAGE_MESSAGE_REFUSE)}, false};
    }
    // The channel's counter is written with the next change of the state file, not for each read:
    // a read replayed after a restart is answered under that process's own key, which only the
    // phone can open, and a replayed change is recognised by its operation id.
    auto reponse = route.operation(etat, maintenant, requete, corps);
    cle = reponse.cle_reponse;
    contexte = reponse.contexte_reponse;
    return reponse;
  });
}

/**
 * A session's request: opened with the session key and its counter nonce, refused (401, nothing
 * done) when it does not open, repeats or goes back on a counter, or carries another session's
 * token; then run as the request inside, its answer sealed under the answers' key and the same
 * counter in the other direction.
 */
ReponseHttp traiter_canal(AccesApi& runtime, const RequeteHttp& requete) {
  const auto canal = parametre_requete(requete.chaine_requete, "canal");
  const auto compteur = entier_decimal(parametre_requete(requete.chaine_requete, "n"));
  if (!compteur || *compteur == 0) return refus_message();
  // The shared state is locked only for a channel's first request (or one forgotten since); the
  // counter and the session are checked with the operation, under the lock.
  auto cle = runtime.canaux().trouver(canal);
  if (!cle) {
    std::optional<CanalOuvert> ouvert;
    (void)runtime.traiter_api([&](EtatPartage& etat, std::int64_t) {
      ouvert = cle_canal(etat, canal, *compteur);
      return ReponseApi{};
    });
    if (!ouvert) return refus_message();
    // Derived outside the lock, once per channel.
    auto cle_session = cle_derivee(ouvert->cle_appareil, libelles::session, ouvert->defi);
    auto cle_reponse = cle_derivee(cle_session, libelles::reponse, ouvert->epoque);
    cle = CleCanal{ouvert->cle_appareil, std::move(cle_session), ouvert->epoque, std::move(cle_reponse)};
    runtime.canaux().garder(canal, *cle);
  }
  const auto& cle_session = cle->cle_session;
  // Opened outside the lock: a change may be large.
  const auto clair =
      ouvrir(cle_session, nonce_compteur(Sens::telephone_vers_serveur, *compteur), contextes::canal, requete.corps);
  if (!clair) return refus_message();
  const auto fin_tete = clair->find('\n');
  const auto lue = json::parse(clair->substr(0, fin_tete), nullptr, false);
  if (fin_tete == std::string::npos || !lue.is_object()) return refus_message();
  auto tete = lue.get<TeteRequete>();
  RequeteHttp interne;
  interne.methode = std::move(tete.methode);
  const auto question = tete.chemin.find('?');
  interne.chemin = tete.chemin.substr(0, question);
  if (question != std::string::npos) interne.chaine_requete = tete.chemin.substr(question + 1);
  interne.jeton = std::move(tete.jeton);
  interne.etiquettes_connues = std::move(tete.si_aucun);
  interne.hote = requete.hote;
  interne.adresse_client = requete.adresse_client;
  interne.type_contenu = "application/json";
  interne.corps = clair->substr(fin_tete + 1);
  const auto route = std::find_if(ROUTES_SESSION.begin(), ROUTES_SESSION.end(), [&](const Route& r) {
    return r.methode == interne.methode && r.chemin == interne.chemin;
  });
  ReponseHttp reponse;
  if (route == ROUTES_SESSION.end()) {
    // A replayed request is refused here too, as it is before it opens when the key is looked up.
    bool au_dela = false;
    (void)runtime.traiter_api([&](EtatPartage& etat, std::int64_t) {
      au_dela = cle_canal(etat, canal, *compteur).has_value();
      return ReponseApi{};
    });
    if (!au_dela) return refus_message();
    reponse = reponse_texte(404, "Not Found");
  } else {
    std::string cle_operation;
    std::string_view contexte;
    bool accepte = false;
    reponse = executer(
        runtime, *route, interne,
        [&](EtatPartage& etat) {
          accepte = accepter_sur_canal(etat, canal, *compteur, interne.jeton, cle->cle_appareil);
          return accepte;
        },
        cle_operation, contexte);
    // Refused under the lock (replayed meanwhile, another session's token): nothing to seal.
    if (!accepte) return reponse;
  }
  return scellee(cle->epoque + sceller(cle->cle_reponse, nonce_compteur(Sens::serveur_vers_telephone, *compteur),
                                       contextes::canal, reponse_en_clair(reponse)));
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
  // Sealed messages are bytes; a page elsewhere cannot send that type without asking first either.
  if (media != "application/json" && media != TYPE_SCELLE) {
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
  if (requete.methode == "POST" && requete.chemin == CHEMIN_CANAL) {
    if (auto refus = refus_origine(runtime, requete)) return *refus;
    return traiter_canal(runtime, requete);
  }
  for (const auto& route : ROUTES_DIRECTES) {
    if (route.methode == requete.methode && route.chemin == requete.chemin) {
      if (auto refus = refus_origine(runtime, requete)) return *refus;
      std::string cle;
      std::string_view contexte;
      auto reponse = executer(runtime, route, requete, nullptr, cle, contexte);
      if (cle.empty()) return reponse;
      return scellee(sceller_aleatoire(cle, contexte, reponse_en_clair(reponse)));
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
