/*
 * Locates, reads, restores and atomically rewrites the LAN server's state file.
 * chemin_fichier_etat derives a per-package path under the XDG data directory. lire_fichier_etat
 * reads and parses the file within a size cap. restaurer_sauvegarde merges the parsed content into
 * the shared state and reports whether it should be written again. ecrire_fichier_etat writes
 * through a temporary file that is synced and renamed, clearing temporaries left by dead writers.
 */
#include "lan/fichier_etat.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lan/collaborateurs.hpp"
#include "platform/posix/descripteur.hpp"
#include "platform/posix/processus.hpp"

namespace korvel::lan {

namespace {

constexpr const char* PAQUET_PAR_DEFAUT = "com.korvel.app";
// Files above 64 MiB are refused before being read.
constexpr std::uintmax_t TAILLE_FICHIER_MAX = std::uintmax_t{64} * 1024 * 1024;

// Excludes '/' and every other path separator, so a sanitised name is a single path component.
bool permis(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

std::string variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur == nullptr ? std::string() : std::string(valeur);
}

/**
 * Removes the temporary files that writers of `chemin` killed in the middle of a write left
 * beside it ("<name>.tmp-<pid>-<n>", the process gone), so that crashes never pile them up.
 */
void retirer_temporaires_abandonnes(const std::filesystem::path& chemin) {
  const auto prefixe = chemin.filename().string() + ".tmp-";
  std::error_code erreur;
  for (std::filesystem::directory_iterator it(chemin.parent_path(), erreur), fin; !erreur && it != fin;
       it.increment(erreur)) {
    const auto nom = it->path().filename().string();
    if (!nom.starts_with(prefixe)) continue;
    if (!posix::ecrivain_disparu(std::string_view(nom).substr(prefixe.size()))) continue;
    std::error_code ignoree;
    std::filesystem::remove(it->path(), ignoree);
  }
}

}  // namespace

// After trimming outer spaces and then outer dots, a name that is empty or still holds ".." falls
// back to the default. For example, "../etc" becomes ".._etc", then "_etc".
std::string assainir_paquet(const std::string& identifiant_paquet) {
  std::string nom = identifiant_paquet;
  for (auto& c : nom) {
    if (!permis(c)) c = '_';
  }
  const auto debut = nom.find_first_not_of(' ');
  nom = debut == std::string::npos ? std::string() : nom.substr(debut, nom.find_last_not_of(' ') - debut + 1);
  const auto premier = nom.find_first_not_of('.');
  nom = premier == std::string::npos ? std::string() : nom.substr(premier, nom.find_last_not_of('.') - premier + 1);
  if (nom.empty() || nom.find("..") != std::string::npos) return PAQUET_PAR_DEFAUT;
  return nom;
}

std::optional<std::filesystem::path> chemin_fichier_etat(const std::string& identifiant_paquet) {
  std::filesystem::path base;
  // XDG_DATA_HOME wins over HOME; with neither set there is no path. For example, HOME=/home/u
  // gives /home/u/.local/share/KORVEL/com.korvel.app/wifi_state.json.
  if (const auto donnees = variable("XDG_DATA_HOME"); !donnees.empty()) {
    base = donnees;
  } else if (const auto maison = variable("HOME"); !maison.empty()) {
    base = std::filesystem::path(maison) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return base / "KORVEL" / assainir_paquet(identifiant_paquet) / "wifi_state.json";
}

std::optional<EtatSauvegarde> lire_fichier_etat(const std::filesystem::path& chemin) {
  std::error_code erreur;
  const auto taille = std::filesystem::file_size(chemin, erreur);
  // A missing file shows up here as an error and yields nothing.
  if (erreur || taille > TAILLE_FICHIER_MAX) return std::nullopt;
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return std::nullopt;
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  return lire_etat_sauvegarde(contenu.str());
}

std::optional<EtatSauvegarde> lire_etat_sauvegarde(std::string_view contenu) {
  // Parsing without exceptions: malformed text or a non-object gives nothing.
  const auto valeur = nlohmann::json::parse(contenu, nullptr, false);
  if (valeur.is_discarded() || !valeur.is_object()) return std::nullopt;
  return valeur.get<EtatSauvegarde>();
}

bool restaurer_sauvegarde(EtatPartage& etat, const EtatSauvegarde& sauvegarde, std::int64_t maintenant) {
  std::vector<Session> sessions;
  for (const auto& session : sauvegarde.sessions) {
    if (session_active(session, maintenant)) sessions.push_back(session);
  }
  etat.sessions = std::move(sessions);
  etat.applied_op_uuids.assign(sauvegarde.applied_op_uuids.begin(), sauvegarde.applied_op_uuids.end());
  while (etat.applied_op_uuids.size() > OPERATIONS_APPLIQUEES_MAX) etat.applied_op_uuids.pop_front();
  // The revision never moves backwards.
  etat.revision = std::max(etat.revision, sauvegarde.revision);
  if (!sauvegarde.secret_sels.empty()) etat.secret_sels = sauvegarde.secret_sels;
  // The devices are replaced whole by the file's list.
  etat.appareils = sauvegarde.appareils;
  // Only sessions still in use come back; the file is rewritten without the others, and with the
  // salts' secret when it had none.
  return etat.sessions.size() != sauvegarde.sessions.size() || sauvegarde.secret_sels.empty();
}

bool ecrire_fichier_etat(const std::filesystem::path& chemin, const std::string& contenu) {
  // Shared by all calls in the process, so concurrent writers get distinct temporary names; O_EXCL
  // refuses any clash.
  static std::atomic<unsigned> numero{0};
  std::error_code erreur;
  const auto dossier = chemin.parent_path();
  std::filesystem::create_directories(dossier, erreur);
  if (erreur) return false;
  retirer_temporaires_abandonnes(chemin);
  const auto temporaire = dossier / (chemin.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(numero.fetch_add(1)));
  {
    // Mode 0600 keeps the file readable by its owner only.
    posix::Descripteur fichier(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fichier) return false;
    // The data is synced before the rename, so a crash leaves either the old file or the complete
    // new one.
    if (!posix::tout_ecrire(fichier.get(), contenu) || ::fsync(fichier.get()) != 0) {
      ::unlink(temporaire.c_str());
      return false;
    }
  }
  if (::rename(temporaire.c_str(), chemin.c_str()) != 0) {
    ::unlink(temporaire.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself durable. Its failure is ignored, since the file
  // is already in place.
  posix::Descripteur repertoire(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (repertoire) ::fsync(repertoire.get());
  return true;
}

}  // namespace korvel::lan
