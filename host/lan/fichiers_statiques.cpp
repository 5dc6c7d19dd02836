/*
 * Answers the LAN server's non-API GET paths. The root, the join route and any path whose last
 * segment has no dot get the application's page with the host marker added. Any other path is
 * looked up in the asset store, and only when the store has nothing is it read from the fallback
 * folder. type_mime_dist serves only that folder read, since store assets carry their own type.
 */
#include "lan/fichiers_statiques.hpp"

#include <array>
#include <fstream>
#include <sstream>

#include "lan/limites.hpp"

namespace korvel::lan {

namespace {

// One ending and the content type sent for it; endings are matched against the lowercased name in
// array order.
struct TypeDist {
  std::string_view fin;
  std::string_view type;
};

constexpr std::array TYPES_DIST = {
    TypeDist{".html", "text/html; charset=utf-8"},
    TypeDist{".js", "application/javascript; charset=utf-8"},
    TypeDist{".mjs", "application/javascript; charset=utf-8"},
    TypeDist{".css", "text/css; charset=utf-8"},
    TypeDist{".svg", "image/svg+xml"},
    TypeDist{".png", "image/png"},
    TypeDist{".jpg", "image/jpeg"},
    TypeDist{".jpeg", "image/jpeg"},
    TypeDist{".json", "application/json; charset=utf-8"},
    TypeDist{".woff2", "font/woff2"},
    TypeDist{".ico", "image/x-icon"},
};

// ASCII-only lowering: only bytes A–Z change, and UTF-8 bytes are left as they are, so "LOGO.PNG"
// becomes "logo.png" and matches ".png".
std::string minuscules(std::string_view texte) {
  std::string sortie(texte);
  for (auto& c : sortie) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return sortie;
}

ReponseHttp non_trouve() { return reponse_texte(404, "Not Found"); }

}  // namespace

std::string type_mime_dist(std::string_view nom) {
  // The shortest listed ending, ".js", has three characters, so a shorter name cannot match any
  // entry.
  if (nom.size() < 3) return "application/octet-stream";
  const auto bas = minuscules(nom);
  for (const auto& [fin, type] : TYPES_DIST) {
    if (bas.ends_with(fin)) return std::string(type);
  }
  return "application/octet-stream";
}

ReponseHttp page_marquee(const actifs::MagasinActifs* magasin) {
  // A null store and a store without index.html both end in the 404 below.
  auto page = magasin == nullptr ? std::nullopt : magasin->resoudre("index.html");
  if (!page) return reponse_texte(404, "index.html introuvable");
  std::string html;
  constexpr std::string_view FIN_TETE = "</head>";
  const auto& source = page->octets;
  std::size_t debut = 0;
  bool trouve = false;
  // The marker goes before every "</head>", not just the first. For example, "a</head>b" becomes
  // "a", marker, "</head>", "b". The search is case-sensitive, so "</HEAD>" is not matched.
  for (auto position = source.find(FIN_TETE); position != std::string::npos; position = source.find(FIN_TETE, debut)) {
    html.append(source, debut, position - debut);
    html += MARQUEUR_HOTE;
    html += FIN_TETE;
    debut = position + FIN_TETE.size();
    trouve = true;
  }
  html.append(source, debut);
  // With no match, the append above copied the whole source, and the marker is put at its very
  // front.
  if (!trouve) html.insert(0, MARQUEUR_HOTE);
  ReponseHttp reponse;
  reponse.type = "text/html; charset=utf-8";
  reponse.corps = std::move(html);
  return reponse;
}

ReponseHttp servir_statique(const actifs::MagasinActifs* magasin, const std::string& chemin,
                            const std::filesystem::path& dossier_secours) {
  // These routes are handled by the application itself, so they get the page even if a file of
  // that name exists.
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/")) {
    return page_marquee(magasin);
  }
  // Takes the text after the final slash. A segment with no dot, such as "/equipe/42", is taken as
  // an application route.
  const auto dernier = chemin.substr(chemin.find_last_of('/') == std::string::npos ? 0 : chemin.find_last_of('/') + 1);
  if (dernier.find('.') == std::string::npos) return page_marquee(magasin);

  const auto premier = chemin.find_first_not_of('/');
  const std::string relatif = premier == std::string::npos ? std::string() : chemin.substr(premier);
  // Any "..", even inside a name such as "a..b.js", is refused, so neither the store nor the
  // folder is asked for a path that goes up a level.
  if (relatif.find("..") != std::string::npos) return non_trouve();
  if (magasin != nullptr) {
    if (auto actif = magasin->resoudre(relatif)) {
      ReponseHttp reponse;
      // The store's own type is used here; type_mime_dist is only for the folder read.
      reponse.type = std::move(actif->type_mime);
      reponse.corps = std::move(actif->octets);
      return reponse;
    }
  }
  // Only reached when the store lacks even its page (a development build).
  if (relatif.empty() || relatif.find('\0') != std::string::npos) return non_trouve();
  std::error_code erreur;
  const auto fichier = dossier_secours / relatif;
  // is_regular_file also rejects folders. On error, file_size returns the largest value, which
  // fails the size check and gives 404.
  if (!std::filesystem::is_regular_file(fichier, erreur) ||
      std::filesystem::file_size(fichier, erreur) > FICHIER_SECOURS_MAX) {
    return non_trouve();
  }
  std::ifstream flux(fichier, std::ios::binary);
  if (!flux) return non_trouve();
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  ReponseHttp reponse;
  // The type is taken from the requested name's ending, because the file itself is not inspected.
  reponse.type = type_mime_dist(relatif);
  reponse.corps = std::move(contenu).str();
  return reponse;
}

}  // namespace korvel::lan
