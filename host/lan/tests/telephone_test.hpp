#pragma once
// A phone of the tests, speaking the phones' protocol with the server's own primitives (the web
// side checks itself against the same vectors): the sealed join, the challenge login with its
// proof, the session channel. At the level of the shared state for unit tests, over HTTP for the
// loopback tests.

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "lan/chiffrement.hpp"
#include "lan/etat_partage.hpp"
#include "lan/protocole_telephones.hpp"
#include "lan/runtime_lan.hpp"
#include "outils_test.hpp"

namespace korvel::lan::test {

inline std::string identifiant_normalise(std::string texte) {
  const auto debut = texte.find_first_not_of(" \t\r\n");
  const auto fin = texte.find_last_not_of(" \t\r\n");
  texte = debut == std::string::npos ? std::string() : texte.substr(debut, fin - debut + 1);
  for (auto& c : texte) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return texte;
}

/** The account named `identifiant` (case and spaces aside), or null. */
inline nlohmann::json id_du_compte(const EtatPartage& etat, const std::string& identifiant) {
  for (const auto& c : etat.comptes) {
    if (identifiant_normalise(c.value("identifiant", "")) == identifiant_normalise(identifiant)) return c["id"];
  }
  return "inconnu";
}

/** The device of account `compte_id` in `etat`, registered as a join would when it has none. */
inline const Appareil& appareil_du_compte(EtatPartage& etat, const nlohmann::json& compte_id) {
  const auto trouve = std::find_if(etat.appareils.begin(), etat.appareils.end(),
                                   [&](const Appareil& a) { return a.compte_id == compte_id; });
  if (trouve != etat.appareils.end()) return *trouve;
  etat.appareils.push_back({en_hex(octets_aleatoires(16)), octets_aleatoires(OCTETS_CLE), compte_id, 0});
  return etat.appareils.back();
}

/**
 * The sealed form of a login: the digests of `clair` (`pin_hash_hex`, `mot_de_passe_hash_hex`)
 * become the proof over a challenge handed to the device of the account `clair` names.
 */
inline nlohmann::json connexion_scellee(EtatPartage& etat, nlohmann::json clair, std::int64_t maintenant) {
  const auto identifiant = identifiant_normalise(clair.value("identifiant", ""));
  const auto appareil = appareil_du_compte(etat, id_du_compte(etat, identifiant));
  const auto defi = en_hex(octets_aleatoires(16));
  etat.defis.push_back({defi, appareil.id, maintenant + DUREE_DEFI_MS});
  const auto texte = [&](const char* cle) {
    return clair.contains(cle) && clair[cle].is_string() ? clair[cle].get<std::string>() : "";
  };
  clair["preuve"] = preuve_connexion(appareil.cle, texte("pin_hash_hex"), texte("mot_de_passe_hash_hex"), defi,
                                     appareil.id, identifiant);
  clair.erase("pin_hash_hex");
  clair.erase("mot_de_passe_hash_hex");
  const auto cle = cle_derivee(appareil.cle, libelles::connexion, depuis_hex(defi).value());
  return {{"appareil", appareil.id},
          {"defi", defi},
          {"boite_hex", en_hex(sceller_aleatoire(cle, contextes::connexion, clair.dump()))}};
}

/** The sealed form of a join with `corps["code"]`; an invitation without a secret is given one. */
inline nlohmann::json demande_rejoindre(EtatPartage& etat, const nlohmann::json& corps) {
  const auto code = corps.contains("code") && corps["code"].is_string() ? corps["code"].get<std::string>() : "";
  const auto propre = identifiant_normalise(code);
  std::string secret = octets_aleatoires(16);
  for (auto& invitation : etat.invitations) {
    if (invitation.value("code", "") != propre) continue;
    if (!invitation.contains("secret_hex")) invitation["secret_hex"] = en_hex(secret);
    secret = depuis_hex(invitation["secret_hex"].get<std::string>()).value_or(secret);
  }
  const auto appareil = en_hex(octets_aleatoires(16));
  const auto cle = cle_appareil(secret, propre, appareil);
  return {{"code", code},
          {"appareil", appareil},
          {"boite_hex", en_hex(sceller_aleatoire(cle_derivee(cle, libelles::rejoindre), contextes::rejoindre, "{}"))}};
}

/** An answer sealed by the server, opened: status, tag (as an ETag header line) and body. */
inline Reponse ouverte(const std::string& clair) {
  Reponse reponse;
  const auto fin = clair.find('\n');
  auto tete = nlohmann::json::parse(clair.substr(0, fin), nullptr, false);
  if (!tete.is_object()) tete = nlohmann::json::object();
  reponse.code = tete.value("statut", 0);
  reponse.tete = "HTTP/1.1 " + std::to_string(reponse.code) + "\r\n";
  // The answer inside is the API's JSON; a 304 has no body, hence no type.
  if (reponse.code != 304) reponse.tete += "Content-Type: application/json; charset=utf-8\r\n";
  if (tete.contains("etag")) reponse.tete += "ETag: " + tete["etag"].get<std::string>() + "\r\n";
  reponse.corps = fin == std::string::npos ? std::string() : clair.substr(fin + 1);
  return reponse;
}

/** A phone over loopback: joins, logs in and speaks through its session channel. */
class Telephone {
 public:
  /** A sealed request as sent (URL and body). */
  struct Scellee {
    std::string cible;
    std::string corps;
    std::uint64_t compteur = 0;
  };

  /** `port` is read at each request: a restarted server may listen elsewhere. */
  explicit Telephone(const std::uint16_t& port, const char* source = nullptr) : port_(&port), source_(source) {}

  /** This phone as a device of the account named `identifiant`, as if it had joined. */
  void inscrire(RuntimeLan& runtime, const std::string& identifiant) {
    runtime.modifier_etat([&](EtatPartage& etat) {
      const auto compte = id_du_compte(etat, identifiant);
      std::erase_if(etat.appareils, [&](const Appareil& a) { return a.id == appareil_; });
      etat.appareils.push_back({appareil_, cle_, compte, 0});
    });
  }

  /** The login through a fresh challenge; on success the channel opens and `jeton` is set. */
  Reponse connecter(nlohmann::json clair) {
    auto defi_http = requete(*port_, "POST", "/api/wifi/defi?appareil=" + appareil_, "", "", source_);
    if (defi_http.code != 200) return defi_http;
    const auto defi_ouvert = ouvrir_aleatoire(cle_derivee(cle_, libelles::defi), contextes::defi, defi_http.corps);
    const auto defi = ouverte(defi_ouvert.value_or("")).json().value("defi", "");
    const auto texte = [&](const char* cle) {
      return clair.contains(cle) && clair[cle].is_string() ? clair[cle].get<std::string>() : "";
    };
    const auto identifiant = identifiant_normalise(texte("identifiant"));
    clair["preuve"] =
        preuve_connexion(cle_, texte("pin_hash_hex"), texte("mot_de_passe_hash_hex"), defi, appareil_, identifiant);
    clair.erase("pin_hash_hex");
    clair.erase("mot_de_passe_hash_hex");
    const auto sel = depuis_hex(defi).value_or("");
    const auto cle_connexion = cle_derivee(cle_, libelles::connexion, sel);
    derniere_connexion = {"/api/wifi/login?appareil=" + appareil_ + "&defi=" + defi,
                          sceller_aleatoire(cle_connexion, contextes::connexion, clair.dump()), 0};
    if (avant_connexion) avant_connexion();
    auto http = requete(*port_, "POST", derniere_connexion.cible, derniere_connexion.corps,
                        "Content-Type: application/octet-stream\r\n", source_);
    if (http.tete.find("application/octet-stream") == std::string::npos) return http;
    auto reponse = ouverte(ouvrir_aleatoire(cle_connexion, contextes::connexion_reponse, http.corps).value_or(""));
    if (reponse.code == 200) {
      jeton = reponse.json().value("token", "");
      canal_ = defi;
      cle_session_ = cle_derivee(cle_, libelles::session, sel);
      epoque_.clear();
      compteur_ = 0;
    }
    return reponse;
  }

  /** The sealed request of a session, without sending it. */
  Scellee sceller_requete(const std::string& methode, const std::string& chemin, const std::string& corps = {},
                          const std::string& si_aucun = {}, const std::string& jeton_donne = "-") {
    const auto n = ++compteur_;
    const nlohmann::json tete = {{"methode", methode},
                                 {"chemin", chemin},
                                 {"jeton", jeton_donne == "-" ? jeton : jeton_donne},
                                 {"si_aucun", si_aucun}};
    return {"/api/wifi/canal?canal=" + canal_ + "&n=" + std::to_string(n),
            sceller(cle_session_, nonce_compteur(Sens::telephone_vers_serveur, n), contextes::canal,
                    tete.dump() + "\n" + corps),
            n};
  }

  /** Sends a sealed request; a sealed answer comes back opened, a plain refusal as it is. */
  Reponse envoyer(const Scellee& scellee) {
    auto http =
        requete(*port_, "POST", scellee.cible, scellee.corps, "Content-Type: application/octet-stream\r\n", source_);
    if (http.tete.find("application/octet-stream") == std::string::npos) return http;
    constexpr std::size_t EPOQUE = 16;
    if (http.corps.size() < EPOQUE) return {};
    // The answers' key changes only with the server's epoch: derived again only then.
    if (http.corps.substr(0, EPOQUE) != epoque_) {
      epoque_ = http.corps.substr(0, EPOQUE);
      cle_reponse_ = cle_derivee(cle_session_, libelles::reponse, epoque_);
    }
    const auto clair = ouvrir(cle_reponse_, nonce_compteur(Sens::serveur_vers_telephone, scellee.compteur),
                              contextes::canal, std::string_view(http.corps).substr(EPOQUE));
    if (!clair) return {};
    // The outer answer's caching headers, which the sealed one travels under.
    auto reponse = ouverte(*clair);
    for (const std::string ligne : {"Cache-Control: no-store", "Connection: close"}) {
      if (http.a_en_tete(ligne)) reponse.tete += ligne + "\r\n";
    }
    return reponse;
  }

  /** A request of the session: `si_aucun` is If-None-Match; `jeton_donne` another token if not "-". */
  Reponse requete_session(const std::string& methode, const std::string& chemin, const std::string& corps = {},
                          const std::string& si_aucun = {}, const std::string& jeton_donne = "-") {
    return envoyer(sceller_requete(methode, chemin, corps, si_aucun, jeton_donne));
  }

  [[nodiscard]] const std::string& appareil() const { return appareil_; }
  /** From now on this phone holds another key than the one the server derived for it. */
  void perdre_cle() { cle_ = octets_aleatoires(OCTETS_CLE); }

  std::string jeton;
  /** The last login request as sent, and what runs between the challenge and the login. */
  Scellee derniere_connexion;
  std::function<void()> avant_connexion;

 private:
  const std::uint16_t* port_;
  const char* source_;
  std::string appareil_ = en_hex(octets_aleatoires(16));
  std::string cle_ = octets_aleatoires(OCTETS_CLE);
  std::string canal_;
  std::string cle_session_;
  std::string epoque_;
  std::string cle_reponse_;
  std::uint64_t compteur_ = 0;
};

}  // namespace korvel::lan::test
