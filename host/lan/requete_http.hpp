#pragma once
// Reading the small HTTP/1.1 subset the LAN server speaks: one request per connection, a head of
// at most TETE_MAX bytes, the few headers that matter and a body cut to its announced length.
// The reader is incremental so the event loop can feed it whatever arrives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lan/noms_communs.hpp"

namespace korvel::lan {

struct RequeteHttp {
  std::string methode;
  std::string chemin;          // decoded, without the query string
  std::string chaine_requete;  // raw, after the first "?"
  std::string jeton;           // bearer token, "" when none
  // Host, Origin and Content-Type as sent (last occurrence), "" when absent; the API checks them
  // so that a web page elsewhere cannot use it through a collaborator's browser.
  std::string hote;
  std::string origine;
  std::string type_contenu;
  // If-None-Match as sent, several lines joined by commas: the snapshot tags the client holds.
  std::string etiquettes_connues;
  std::string adresse_client;  // the peer's IP address, set by the server; "" when unknown
  std::uint64_t longueur_contenu = 0;
  std::string corps;
  bool ligne_invalide = false;  // fewer than two words on the request line
};

/** Digits with an optional "+"; anything else or an overflow is 0; capped at CORPS_MAX. */
[[nodiscard]] std::uint64_t lire_longueur_contenu(std::string_view valeur);

/** The token of "Bearer <t>" or "bearer <t>", trimmed; "" otherwise. */
[[nodiscard]] std::string extraire_jeton(std::string_view valeur);

/**
 * Largest body read for a request: small for the API routes that only carry a few short texts,
 * CORPS_MAX otherwise.
 */
[[nodiscard]] std::uint64_t corps_max_pour(std::string_view chemin);

/**
 * True when an If-None-Match value names `etiquette` (a strong tag, quotes included) or is "*".
 * Tags are compared weakly, as that header asks: W/"x" names "x". Malformed members name nothing.
 */
[[nodiscard]] bool etiquette_connue(std::string_view liste, std::string_view etiquette);

/** Parses a complete head (request line and headers, without the blank line). */
[[nodiscard]] RequeteHttp analyser_tete(std::string_view tete);

class AnalyseurRequete {
 public:
  enum class Etat { Tete, Corps, Complete, Rejetee };

  /** Feeds received bytes; once Complete or Rejetee, further bytes are ignored. */
  Etat ajouter(std::string_view octets);

  /** The connection ended or timed out while the body was awaited: use what arrived. */
  void clore_corps();

  [[nodiscard]] Etat etat() const { return etat_; }
  /** Bytes held so far (head being read, then body). */
  [[nodiscard]] std::size_t taille_retenue() const { return tampon_.size() + requete_.corps.size(); }
  [[nodiscard]] RequeteHttp& requete() { return requete_; }

 private:
  Etat etat_ = Etat::Tete;
  std::string tampon_;
  RequeteHttp requete_;
};

}  // namespace korvel::lan
