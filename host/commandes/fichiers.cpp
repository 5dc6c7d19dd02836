#include "commandes/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/posix/descripteur.hpp"

namespace korvel::fichiers {

namespace {

bool caractere_permis(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

bool espace_blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; }

int valeur_base64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::filesystem::path variable_dossier(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur != nullptr && valeur[0] != '\0' ? std::filesystem::path(valeur) : std::filesystem::path();
}

}  // namespace

std::string assainir_nom(std::string_view nom, std::string_view defaut) {
  std::string sortie;
  sortie.reserve(nom.size());
  for (const char c : nom) sortie += caractere_permis(c) ? c : '_';
  const auto debut = sortie.find_first_not_of(' ');
  const auto fin = sortie.find_last_not_of(' ');
  sortie = debut == std::string::npos ? std::string() : sortie.substr(debut, fin - debut + 1);
  const auto premier = sortie.find_first_not_of('.');
  const auto dernier = sortie.find_last_not_of('.');
  sortie = premier == std::string::npos ? std::string() : sortie.substr(premier, dernier - premier + 1);
  if (sortie.empty() || sortie.find("..") != std::string::npos) return std::string(defaut);
  return sortie;
}

Resultat<std::string> decoder_base64(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 3);
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (const char c : texte) {
    if (c == '=') break;
    if (espace_blanc(c)) continue;
    const int valeur = valeur_base64(c);
    if (valeur < 0) return Erreur{"Caractère base64 invalide"};
    accumulateur = (accumulateur << 6) | static_cast<std::uint32_t>(valeur);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      octets += static_cast<char>((accumulateur >> bits) & 0xFFU);
    }
  }
  return octets;
}

std::filesystem::path dossier_documents() {
  if (auto documents = variable_dossier("XDG_DOCUMENTS_DIR"); !documents.empty()) return documents;
  const auto home = variable_dossier("HOME");
  if (!home.empty()) return home / "Documents";
  if (auto donnees = variable_dossier("XDG_DATA_HOME"); !donnees.empty()) return donnees;
  std::error_code code;
  auto temporaire = std::filesystem::temp_directory_path(code);
  return code ? std::filesystem::path("/tmp") : temporaire;
}

std::string programme_ouvreur() {
  const char* remplacant = std::getenv(VARIABLE_OUVREUR);
  return remplacant != nullptr && remplacant[0] != '\0' ? remplacant : std::string(OUVREUR_PAR_DEFAUT);
}

Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande, const Lanceur& lanceur) {
  const auto dossier_app = assainir_nom(demande.dossier_app, DOSSIER_PAR_DEFAUT);
  const auto nom_fichier = assainir_nom(demande.nom_fichier, FICHIER_PAR_DEFAUT);
  // Decoding comes first, so a bad content leaves the folder untouched.
  auto contenu = decoder_base64(demande.contenu_base64);
  if (!contenu) return Erreur{contenu.erreur()};

  // The documents folder itself may be a link (a moved Documents folder); the application's
  // sub-folder may not: it is created private, and opened without following a link, so that a
  // link planted there cannot send the files elsewhere.
  const auto base = dossier_documents();
  std::error_code code;
  std::filesystem::create_directories(base, code);
  if (code) return Erreur{"Création dossier impossible : " + code.message()};
  const auto dossier = base / dossier_app;
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) {
    return Erreur{"Création dossier impossible : " + std::generic_category().message(errno)};
  }
  const posix::Descripteur repertoire(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!repertoire) {
    if (errno == ELOOP || errno == ENOTDIR) {
      return Erreur{"Enregistrement refusé : le dossier « " + dossier_app + " » sort du dossier Documents."};
    }
    return Erreur{"Création dossier impossible : " + std::generic_category().message(errno)};
  }

  // Written under a short new name beside the target (so a long file name still fits), readable
  // by the user only, then renamed over it: an interrupted write never leaves half a file under
  // the user's name, and the old file is replaced whole.
  const auto temporaire = ".korvel-" + std::to_string(std::random_device{}()) + ".tmp";
  {
    const posix::Descripteur fichier(
        ::openat(repertoire.get(), temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fichier) return Erreur{"Écriture fichier impossible : " + std::generic_category().message(errno)};
    if (!posix::tout_ecrire(fichier.get(), contenu.valeur())) {
      const int erreur = errno != 0 ? errno : EIO;
      ::unlinkat(repertoire.get(), temporaire.c_str(), 0);
      return Erreur{"Écriture fichier impossible : " + std::generic_category().message(erreur)};
    }
  }
  if (::renameat(repertoire.get(), temporaire.c_str(), repertoire.get(), nom_fichier.c_str()) != 0) {
    const int erreur = errno;
    ::unlinkat(repertoire.get(), temporaire.c_str(), 0);
    return Erreur{"Écriture fichier impossible : " + std::generic_category().message(erreur)};
  }

  const auto chemin = dossier / nom_fichier;
  // Opening is a convenience: the file is saved whether or not an opener starts.
  if (demande.ouvrir_apres) (void)lanceur(programme_ouvreur(), {chemin.string()});
  return chemin.string();
}

bool lien_whatsapp(std::string_view url) {
  // One printable ASCII word: no blank or control character can smuggle a second argument or
  // address to the opener.
  if (!std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 0x7F; })) return false;
  constexpr std::string_view SCHEMA = "https://";
  if (!url.starts_with(SCHEMA)) return false;
  const auto reste = url.substr(SCHEMA.size());
  const auto fin_hote = reste.find_first_of("/?#\\");
  // Exactly this host: no user part, no port, no other name ending or starting with it.
  return fin_hote != std::string_view::npos && reste.substr(0, fin_hote) == "wa.me" && reste[fin_hote] == '/';
}

Resultat<Rien> ouvrir_url_externe(std::string_view url, const Lanceur& lanceur) {
  if (!lien_whatsapp(url)) {
    return Erreur{
        "Ouverture refusée : seul un lien WhatsApp (https://wa.me/) peut être ouvert, et uniquement à la demande de "
        "l'utilisateur."};
  }
  const auto lancement = lanceur(programme_ouvreur(), {std::string(url)});
  if (!lancement) return Erreur{"Ouverture externe impossible : " + lancement.erreur()};
  return Rien{};
}

}  // namespace korvel::fichiers
