/*
 * Finds, decompresses and types the assets compiled into the executable. resoudre turns a request
 * path into a key and tries trouver on a fixed sequence of candidate keys. It hands the entry
 * found to contenu for bounds-checked Brotli decompression, then picks a MIME type with type_mime.
 * trouver is a binary search, so it only works while the entry span stays sorted by key.
 */
#include "assets/magasin_actifs.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "assets/brotli.hpp"

namespace korvel::actifs {

namespace {

constexpr std::string_view PAGE = "/index.html";

struct TypeParExtension {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array TYPES = {
    TypeParExtension{".html", "text/html"},        TypeParExtension{".htm", "text/html"},
    TypeParExtension{".js", "text/javascript"},    TypeParExtension{".mjs", "text/javascript"},
    TypeParExtension{".css", "text/css"},          TypeParExtension{".svg", "image/svg+xml"},
    TypeParExtension{".json", "application/json"}, TypeParExtension{".png", "image/png"},
    TypeParExtension{".ico", "image/x-icon"},      TypeParExtension{".woff2", "font/woff2"},
    TypeParExtension{".woff", "font/woff"},        TypeParExtension{".ttf", "font/ttf"},
    TypeParExtension{".txt", "text/plain"},        TypeParExtension{".webmanifest", "application/manifest+json"},
    TypeParExtension{".map", "application/json"},
};

// Sniffs the content only when the path gives no known extension.
std::string_view type_par_contenu(std::string_view contenu) {
  const auto debut = contenu.find_first_not_of(" \t\r\n");
  // Only up to 64 bytes after leading whitespace are compared; empty or all-blank content gives an
  // empty head and ends as octet-stream.
  const std::string_view tete = debut == std::string_view::npos ? std::string_view{} : contenu.substr(debut, 64);
  const auto commence = [&](std::string_view prefixe) {
    return tete.size() >= prefixe.size() &&
           std::equal(prefixe.begin(), prefixe.end(), tete.begin(), [](char a, char b) {
             // Only the content side is lower-cased, so prefixes must be written in lower case;
             // "<!DOCTYPE HTML" then matches "<!doctype html".
             return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
  };
  if (commence("<!doctype html") || commence("<html")) return "text/html";
  if (commence("<svg") || commence("<?xml")) return "image/svg+xml";
  // Tested on the untrimmed content because the PNG signature sits at byte zero and is not text.
  if (contenu.starts_with("\x89PNG")) return "image/png";
  // Any content opening with a brace or bracket is called JSON without being parsed.
  if (commence("{") || commence("[")) return "application/json";
  return "application/octet-stream";
}

std::string avec_barre(std::string_view chemin) {
  return chemin.starts_with('/') ? std::string(chemin) : "/" + std::string(chemin);
}

}  // namespace

std::string type_mime(std::string_view chemin, std::string_view contenu) {
  // Keeps only the last segment, so a dot in a folder name is not taken as an extension:
  // "/v1.2/app" has none.
  const auto nom = chemin.substr(chemin.find_last_of('/') == std::string_view::npos ? 0 : chemin.find_last_of('/') + 1);
  const auto point = nom.find_last_of('.');
  if (point != std::string_view::npos) {
    const auto extension = nom.substr(point);
    for (const auto& [ext, type] : TYPES) {
      // The four-iterator form also compares lengths, so ".htm" never matches ".html"; the path
      // side is lower-cased, so "/A.JS" gives text/javascript.
      if (std::equal(ext.begin(), ext.end(), extension.begin(), extension.end(), [](char a, char b) {
            return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
          })) {
        return std::string(type);
      }
    }
  }
  return std::string(type_par_contenu(contenu));
}

const EntreeActif* MagasinActifs::trouver(std::string_view cle) const {
  const auto position = std::lower_bound(entrees_.begin(), entrees_.end(), cle,
                                         [](const EntreeActif& entree, std::string_view c) { return entree.cle < c; });
  // lower_bound only gives the first key not less than cle; it answers only when that key equals
  // cle exactly.
  return position != entrees_.end() && position->cle == cle ? &*position : nullptr;
}

Resultat<std::string> MagasinActifs::contenu(const EntreeActif& entree) const {
  // Checks decalage first and then compares against the remaining room, so decalage +
  // taille_compressee is never computed and cannot overflow.
  if (entree.decalage > donnees_.size() || entree.taille_compressee > donnees_.size() - entree.decalage) {
    return Erreur{"Entrée hors limites dans le magasin d'actifs."};
  }
  return decompresser_brotli(donnees_.subspan(entree.decalage, entree.taille_compressee), entree.taille);
}

std::optional<ActifResolu> MagasinActifs::resoudre(std::string_view chemin) const {
  const std::string cle = avec_barre(chemin);
  const EntreeActif* entree = trouver(cle);
  if (entree == nullptr) entree = trouver(cle + ".html");
  // A path already ending in "/" gets "index.html" appended directly: "/docs/" tries "/docs/",
  // "/docs/.html", then "/docs/index.html".
  if (entree == nullptr) entree = trouver((cle.ends_with('/') ? cle : cle + "/") + "index.html");
  if (entree == nullptr) entree = trouver(PAGE);
  if (entree == nullptr) return std::nullopt;
  auto octets = contenu(*entree);
  // A corrupt entry gives nothing rather than falling back to the page.
  if (!octets) return std::nullopt;
  // Typed from the requested key, not the one that answered, so an extension-less route answered
  // with the page is typed from its content.
  auto type = type_mime(cle, octets.valeur());
  return ActifResolu{std::string(entree->cle), std::move(type), std::move(octets).valeur()};
}

}  // namespace korvel::actifs
