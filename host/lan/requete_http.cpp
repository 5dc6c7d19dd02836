#include "lan/requete_http.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "lan/limites.hpp"

namespace korvel::lan {

namespace {

// A table rather than six comparisons: the test runs on every byte of the request line, and the
// fuzz build reports each comparison to the fuzzer.
constexpr auto BLANCS = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', '\r', '\n', '\f', '\v'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool blanc(char c) { return BLANCS[static_cast<unsigned char>(c)]; }

std::string_view rogner(std::string_view texte) {
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

/** Whether a header's name is `attendu` (written in lower case), whatever the case it came in. */
bool nom_egal(std::string_view nom, std::string_view attendu) {
  if (nom.size() != attendu.size()) return false;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    const char c = nom[i] >= 'A' && nom[i] <= 'Z' ? static_cast<char>(nom[i] - 'A' + 'a') : nom[i];
    if (c != attendu[i]) return false;
  }
  return true;
}

/** The token of an Authorization value, "" when it is not a bearer token. */
std::string_view jeton_porteur(std::string_view valeur) {
  if (valeur.size() <= 6) return {};
  if (!valeur.starts_with("Bearer ") && !valeur.starts_with("bearer ")) return {};
  return rogner(valeur.substr(7));
}

}  // namespace

std::uint64_t lire_longueur_contenu(std::string_view valeur) {
  if (valeur.starts_with('+')) valeur.remove_prefix(1);
  if (valeur.empty()) return 0;
  std::uint64_t total = 0;
  for (const char c : valeur) {
    if (c < '0' || c > '9') return 0;
    const auto chiffre = static_cast<std::uint64_t>(c - '0');
    if (total > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10) return 0;
    total = total * 10 + chiffre;
  }
  return std::min(total, CORPS_MAX);
}

std::string extraire_jeton(std::string_view valeur) { return std::string(jeton_porteur(valeur)); }

std::uint64_t corps_max_pour(std::string_view chemin) {
  // Only changes carry records; every other route of the API reads a few short texts.
  // Sealed session messages carry the changes.
  if (chemin.starts_with("/api/wifi/") && chemin != "/api/wifi/mutate" && chemin != "/api/wifi/canal") {
    return CORPS_PETIT_MAX;
  }
  return CORPS_MAX;
}

bool etiquette_connue(std::string_view liste, std::string_view etiquette) {
  liste = rogner(liste);
  if (liste == "*") return true;
  while (!liste.empty()) {
    while (!liste.empty() && (blanc(liste.front()) || liste.front() == ',')) liste.remove_prefix(1);
    if (liste.starts_with("W/")) liste.remove_prefix(2);
    if (liste.starts_with('"')) {
      // A tag may itself hold commas: it ends at its closing quote.
      const auto fin = liste.find('"', 1);
      if (fin == std::string_view::npos) return false;
      if (liste.substr(0, fin + 1) == etiquette) return true;
      liste.remove_prefix(fin + 1);
    }
    // Whatever is not a tag, up to the next comma, is skipped.
    while (!liste.empty() && liste.front() != ',') liste.remove_prefix(1);
  }
  return false;
}

RequeteHttp analyser_tete(std::string_view tete) {
  RequeteHttp requete;
  bool premiere = true;
  while (true) {
    const auto fin = tete.find('\n');
    std::string_view ligne = tete.substr(0, fin);
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    if (premiere) {
      premiere = false;
      // Words separated by any run of white space.
      std::string_view mots[2];
      std::size_t trouves = 0;
      std::string_view reste = ligne;
      while (trouves < 2) {
        while (!reste.empty() && blanc(reste.front())) reste.remove_prefix(1);
        if (reste.empty()) break;
        std::size_t n = 0;
        while (n < reste.size() && !blanc(reste[n])) ++n;
        mots[trouves++] = reste.substr(0, n);
        reste.remove_prefix(n);
      }
      if (trouves < 2) {
        requete.ligne_invalide = true;
      } else {
        requete.methode = utf8_valide(mots[0]);
        const auto question = mots[1].find('?');
        requete.chemin = decoder_chemin(mots[1].substr(0, question));
        if (question != std::string_view::npos) requete.chaine_requete = mots[1].substr(question + 1);
      }
    } else if (const auto deux_points = ligne.find(':'); deux_points != std::string_view::npos) {
      const auto nom = rogner(ligne.substr(0, deux_points));
      const auto valeur = rogner(ligne.substr(deux_points + 1));
      if (nom_egal(nom, "authorization")) requete.jeton = utf8_valide(jeton_porteur(valeur));
      if (nom_egal(nom, "content-length")) requete.longueur_contenu = lire_longueur_contenu(valeur);
      if (nom_egal(nom, "host")) requete.hote = utf8_valide(valeur);
      if (nom_egal(nom, "origin")) requete.origine = utf8_valide(valeur);
      if (nom_egal(nom, "content-type")) requete.type_contenu = utf8_valide(valeur);
      if (nom_egal(nom, "if-none-match")) {
        // Repeated lines form one list, as if written on one line.
        if (!requete.etiquettes_connues.empty()) requete.etiquettes_connues += ", ";
        requete.etiquettes_connues += utf8_valide(valeur);
      }
    }
    if (fin == std::string_view::npos) break;
    tete.remove_prefix(fin + 1);
  }
  return requete;
}

AnalyseurRequete::Etat AnalyseurRequete::ajouter(std::string_view octets) {
  if (etat_ == Etat::Tete) {
    // The end marker may straddle two reads: look again from a little before the new bytes.
    const auto debut = tampon_.size() >= 3 ? tampon_.size() - 3 : 0;
    tampon_.append(octets);
    const auto fin_tete = tampon_.find("\r\n\r\n", debut);
    if (fin_tete == std::string::npos) {
      if (tampon_.size() > TETE_MAX) {
        etat_ = Etat::Rejetee;
        tampon_.clear();
      }
      return etat_;
    }
    requete_ = analyser_tete(std::string_view(tampon_).substr(0, fin_tete));
    requete_.corps = tampon_.substr(fin_tete + 4);
    tampon_.clear();
    tampon_.shrink_to_fit();
    etat_ = Etat::Corps;
    if (requete_.ligne_invalide) requete_.longueur_contenu = 0;
    // A longer body is cut, so it ends up invalid and counts as an empty object.
    requete_.longueur_contenu = std::min(requete_.longueur_contenu, corps_max_pour(requete_.chemin));
  } else if (etat_ == Etat::Corps) {
    const auto manque = requete_.longueur_contenu - requete_.corps.size();
    requete_.corps.append(octets.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(manque, octets.size()))));
  } else {
    return etat_;
  }
  if (requete_.corps.size() >= requete_.longueur_contenu) clore_corps();
  return etat_;
}

void AnalyseurRequete::clore_corps() {
  if (etat_ != Etat::Corps) return;
  if (requete_.corps.size() > requete_.longueur_contenu) {
    requete_.corps.resize(static_cast<std::size_t>(requete_.longueur_contenu));
  }
  etat_ = Etat::Complete;
}

}  // namespace korvel::lan
