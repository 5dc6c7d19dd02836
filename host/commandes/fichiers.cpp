#include "commandes/fichiers.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>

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

  const auto dossier = dossier_documents() / dossier_app;
  std::error_code code;
  std::filesystem::create_directories(dossier, code);
  if (code) return Erreur{"Création dossier impossible : " + code.message()};

  // Written beside the target, then renamed over it: an interrupted write never leaves half a
  // file under the user's name, and the old file is replaced whole.
  const auto chemin = dossier / nom_fichier;
  auto temporaire = chemin;
  temporaire += ".korvel-" + std::to_string(std::random_device{}()) + ".tmp";
  {
    std::ofstream flux(temporaire, std::ios::binary | std::ios::trunc);
    if (flux) flux.write(contenu.valeur().data(), static_cast<std::streamsize>(contenu.valeur().size()));
    flux.close();
    if (!flux) {
      const int erreur = errno;
      std::filesystem::remove(temporaire, code);
      return Erreur{"Écriture fichier impossible : " + std::generic_category().message(erreur != 0 ? erreur : EIO)};
    }
  }
  std::filesystem::rename(temporaire, chemin, code);
  if (code) {
    std::error_code ignore;
    std::filesystem::remove(temporaire, ignore);
    return Erreur{"Écriture fichier impossible : " + code.message()};
  }

  // Opening is a convenience: the file is saved whether or not an opener starts.
  if (demande.ouvrir_apres) (void)lanceur(programme_ouvreur(), {chemin.string()});
  return chemin.string();
}

Resultat<Rien> ouvrir_url_externe(std::string_view url, const Lanceur& lanceur) {
  if (!url.starts_with(PREFIXE_WHATSAPP)) {
    return Erreur{
        "Ouverture refusée : seul un lien WhatsApp (https://wa.me/) peut être ouvert, et uniquement à la demande de "
        "l'utilisateur."};
  }
  const auto lancement = lanceur(programme_ouvreur(), {std::string(url)});
  if (!lancement) return Erreur{"Ouverture externe impossible : " + lancement.erreur()};
  return Rien{};
}

}  // namespace korvel::fichiers
