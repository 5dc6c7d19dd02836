/*
 * Saves files into a per-application folder under the user's documents, and opens allowed links
 * through an external opener. EcritureFichier writes a private temporary opened relative to a
 * directory descriptor and, in terminer, renames it over the target; otherwise abandonner or the
 * destructor unlinks it. enregistrer_fichier_local saves a whole base64 content in one call.
 * EnregistrementsEnCours lets the window receive a file in pieces over several POST requests:
 * ouvrir hands out an id, each piece must start at the size already written, and the piece marked
 * fin renames the file into place. A registry mutex guards the map, the busy flags and the
 * activity times, while file writes and unlinks run outside it.
 */
#include "commandes/fichiers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "commun/jeton.hpp"
#include "commun/temps.hpp"
#include "commun/texte_url.hpp"
#include "platform/posix/descripteur.hpp"
#include "platform/posix/processus.hpp"

namespace korvel::fichiers {

namespace {

// ASCII letters, digits, space, underscore, hyphen and dot only; "/" and any non-ASCII byte become
// "_".
bool caractere_permis(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

bool espace_blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v'; }

// The standard alphabet; the URL-safe "-" and "_" give -1 and so an error.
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
  // An unset or empty variable gives an empty path, which callers read as absent.
  return valeur != nullptr && valeur[0] != '\0' ? std::filesystem::path(valeur) : std::filesystem::path();
}

/** Name of a save's temporary: the writer's process id first, so that a later save can tell one left behind. */
constexpr std::string_view PREFIXE_TEMPORAIRE = ".korvel-";
constexpr std::string_view SUFFIXE_TEMPORAIRE = ".tmp";

struct FermerListe {
  // Deleter so the directory listing is closed when the unique_ptr goes out of scope.
  void operator()(DIR* liste) const { ::closedir(liste); }
};

/**
 * Removes from the open folder the temporaries of saves whose program ended in the middle (the
 * window closed while a piece was written, a crash): nothing else ever removes them, and they
 * would stay hidden in the user's folder.
 */
void retirer_temporaires_abandonnes(int repertoire) {
  // Works on a duplicate because fdopendir takes over the descriptor it is given, and closedir
  // would otherwise close the caller's repertoire.
  posix::Descripteur copie(::fcntl(repertoire, F_DUPFD_CLOEXEC, 0));
  if (!copie) return;
  const std::unique_ptr<DIR, FermerListe> liste(::fdopendir(copie.get()));
  if (!liste) return;
  // The listing closes its descriptor now.
  static_cast<void>(copie.liberer());
  // Names are gathered first and unlinked only after the walk, so readdir never runs while the
  // folder changes under it.
  std::vector<std::string> abandonnes;
  while (const dirent* entree = ::readdir(liste.get())) {
    const std::string_view nom(entree->d_name);
    if (!nom.starts_with(PREFIXE_TEMPORAIRE) || !nom.ends_with(SUFFIXE_TEMPORAIRE)) continue;
    // The text after the prefix begins with the writer's process id, for instance "4321-987.tmp";
    // only names that posix::ecrivain_disparu accepts are removed.
    if (posix::ecrivain_disparu(nom.substr(PREFIXE_TEMPORAIRE.size()))) abandonnes.emplace_back(nom);
  }
  // A failed unlink is ignored; the save goes on.
  for (const auto& nom : abandonnes) ::unlinkat(repertoire, nom.c_str(), 0);
}

}  // namespace

// Replaces refused characters, trims spaces then dots at both ends, and returns defaut when
// nothing is left: "  ../a b. " becomes ".._a b." after the spaces and "_a b" after the dots.
std::string assainir_nom(std::string_view nom, std::string_view defaut) {
  std::string sortie;
  sortie.reserve(nom.size());
  for (const char c : nom) sortie += caractere_permis(c) ? c : '_';
  const auto debut = sortie.find_first_not_of(' ');
  const auto fin = sortie.find_last_not_of(' ');
  // fin is valid whenever debut is, since both searches find the same non-space characters.
  sortie = debut == std::string::npos ? std::string() : sortie.substr(debut, fin - debut + 1);
  const auto premier = sortie.find_first_not_of('.');
  const auto dernier = sortie.find_last_not_of('.');
  sortie = premier == std::string::npos ? std::string() : sortie.substr(premier, dernier - premier + 1);
  // After trimming, a ".." can only remain inside the name, and then the whole name is refused:
  // "a..b" gives defaut.
  if (sortie.empty() || sortie.find("..") != std::string::npos) return std::string(defaut);
  return sortie;
}

// Adds 6 bits per character and emits a byte whenever 8 are pending, dropping leftover bits. It
// stops at the first "=" and skips whitespace, so "TWE" and "TWE=" both give "Ma". At most 13 bits
// are pending, so bits shifted out of the 32-bit accumulator are never needed.
Resultat<std::string> decoder_base64(std::string_view texte) {
  std::string octets;
  // Three bytes per four characters, plus room for an unpadded tail.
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

// Tries, in order, XDG_DOCUMENTS_DIR, then HOME/Documents, then XDG_DATA_HOME, then the system
// temporary folder, and "/tmp" if even that lookup fails.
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
  // A non-empty value of the VARIABLE_OUVREUR environment variable replaces the default opener.
  return remplacant != nullptr && remplacant[0] != '\0' ? remplacant : std::string(OUVREUR_PAR_DEFAUT);
}

EcritureFichier::EcritureFichier(posix::Descripteur repertoire, posix::Descripteur fichier, std::string temporaire,
                                 std::string nom_fichier, std::filesystem::path dossier)
    : repertoire_(std::move(repertoire)),
      fichier_(std::move(fichier)),
      temporaire_(std::move(temporaire)),
      nom_fichier_(std::move(nom_fichier)),
      dossier_(std::move(dossier)) {}

// temporaire_ is exchanged for an empty name, so the moved-from object's destructor cannot unlink
// the file the new owner is writing.
EcritureFichier::EcritureFichier(EcritureFichier&& autre) noexcept
    : repertoire_(std::move(autre.repertoire_)),
      fichier_(std::move(autre.fichier_)),
      temporaire_(std::exchange(autre.temporaire_, std::string())),
      nom_fichier_(std::move(autre.nom_fichier_)),
      dossier_(std::move(autre.dossier_)),
      taille_(autre.taille_) {}

EcritureFichier::~EcritureFichier() { abandonner(); }

// Closes the file, then unlinks the temporary if a name is still held; clearing the name makes a
// second call, such as the destructor's, do nothing.
void EcritureFichier::abandonner() {
  fichier_.reinitialiser();
  if (repertoire_ && !temporaire_.empty()) ::unlinkat(repertoire_.get(), temporaire_.c_str(), 0);
  temporaire_.clear();
}

Resultat<EcritureFichier> EcritureFichier::ouvrir(std::string_view dossier_app, std::string_view nom_fichier) {
  // Both parts go through assainir_nom, so what comes from the request cannot contain "/" or "..".
  const auto dossier_sur = assainir_nom(dossier_app, DOSSIER_PAR_DEFAUT);
  auto nom_sur = assainir_nom(nom_fichier, FICHIER_PAR_DEFAUT);

  // The documents folder itself may be a link (a moved Documents folder); the application's
  // sub-folder may not: it is created private, and opened without following a link, so that a
  // link planted there cannot send the files elsewhere.
  const auto base = dossier_documents();
  std::error_code code;
  std::filesystem::create_directories(base, code);
  if (code) return Erreur{"Création dossier impossible : " + code.message()};
  auto dossier = base / dossier_sur;
  // EEXIST is accepted so an existing folder is reused; its mode is then left as it is.
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) {
    return Erreur{"Création dossier impossible : " + std::generic_category().message(errno)};
  }
  posix::Descripteur repertoire(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!repertoire) {
    // With O_NOFOLLOW, ELOOP means the folder is a symbolic link; ENOTDIR means the path is not a
    // directory. Both are refused rather than followed.
    if (errno == ELOOP || errno == ENOTDIR) {
      return Erreur{"Enregistrement refusé : le dossier « " + dossier_sur + " » sort du dossier Documents."};
    }
    return Erreur{"Création dossier impossible : " + std::generic_category().message(errno)};
  }

  // Written under a short new name beside the target (so a long file name still fits), readable
  // by the user only, then renamed over it: an interrupted write never leaves half a file under
  // the user's name, and the old file is replaced whole.
  retirer_temporaires_abandonnes(repertoire.get());
  // Process id, then a random number, for instance ".korvel-4321-987654.tmp"; with O_EXCL a name
  // clash fails instead of reusing a file.
  auto temporaire = std::string(PREFIXE_TEMPORAIRE) + std::to_string(::getpid()) + "-" +
                    std::to_string(std::random_device{}()) + std::string(SUFFIXE_TEMPORAIRE);
  posix::Descripteur fichier(
      ::openat(repertoire.get(), temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // On failure no temporary exists, and the directory descriptor closes with its owner.
  if (!fichier) return Erreur{"Écriture fichier impossible : " + std::generic_category().message(errno)};
  return EcritureFichier(std::move(repertoire), std::move(fichier), std::move(temporaire), std::move(nom_sur),
                         std::move(dossier));
}

// errno is cleared first so a failure that sets none is still reported, as EIO. Any failure
// abandons the whole save, so later calls meet a closed file and fail.
Resultat<Rien> EcritureFichier::ecrire(std::string_view morceau) {
  errno = 0;
  if (!fichier_ || !posix::tout_ecrire(fichier_.get(), morceau)) {
    const int erreur = errno != 0 ? errno : EIO;
    abandonner();
    return Erreur{"Écriture fichier impossible : " + std::generic_category().message(erreur)};
  }
  // Bytes accepted so far; the piece protocol compares each piece's position with this count.
  taille_ += morceau.size();
  return Rien{};
}

Resultat<std::string> EcritureFichier::terminer() {
  if (!fichier_) return Erreur{"Écriture fichier impossible : " + std::generic_category().message(EBADF)};
  // Closing before the rename ends all writes; renameat then replaces any file of that name in one
  // step.
  fichier_.reinitialiser();
  if (::renameat(repertoire_.get(), temporaire_.c_str(), repertoire_.get(), nom_fichier_.c_str()) != 0) {
    const int erreur = errno;
    abandonner();
    return Erreur{"Écriture fichier impossible : " + std::generic_category().message(erreur)};
  }
  // Cleared so the destructor has nothing left to unlink once the name belongs to the renamed
  // file.
  temporaire_.clear();
  return (dossier_ / nom_fichier_).string();
}

void ouvrir_fichier_enregistre(const std::string& chemin, const Lanceur& lanceur) {
  (void)lanceur(programme_ouvreur(), {chemin});
}

Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande, const Lanceur& lanceur) {
  // Decoding comes first, so a bad content leaves the folder untouched.
  auto contenu = decoder_base64(demande.contenu_base64);
  if (!contenu) return Erreur{contenu.erreur()};
  auto ecriture = EcritureFichier::ouvrir(demande.dossier_app, demande.nom_fichier);
  if (!ecriture) return Erreur{ecriture.erreur()};
  // The whole decoded content is written in one call.
  if (auto ecrit = ecriture.valeur().ecrire(contenu.valeur()); !ecrit) return Erreur{ecrit.erreur()};
  auto chemin = ecriture.valeur().terminer();
  // The opener runs only after a successful rename.
  if (chemin && demande.ouvrir_apres) ouvrir_fichier_enregistre(chemin.valeur(), lanceur);
  return chemin;
}

// --- The window's file endpoint ----------------------------------------------------------------

namespace {

constexpr std::string_view REFUS_METHODE = "Enregistrement refusé : seule la méthode POST est acceptée.";
constexpr std::string_view ENVOI_INCONNU = "Enregistrement introuvable : il a été abandonné ou est déjà terminé.";
constexpr std::string_view ENVOI_OCCUPE =
    "Enregistrement refusé : le morceau précédent du fichier est encore en cours d'écriture.";
constexpr std::string_view MORCEAUX_DESORDONNES =
    "Enregistrement interrompu : les morceaux du fichier ne se suivent pas.";
/** Read from the body and written to the file at a time. */
constexpr std::size_t TAMPON_RECEPTION = std::size_t{1} << 20;

}  // namespace

// Held by shared_ptr, so a thread writing a piece keeps the save alive even after the registry
// drops it; the temporary is removed when the last holder lets go.
struct EnregistrementsEnCours::Envoi {
  Envoi(EcritureFichier e, bool o) : ecriture(std::move(e)), ouvrir_apres(o) {}
  /** Only the thread that marked the save busy touches it. */
  EcritureFichier ecriture;
  bool ouvrir_apres;
  // Under the registry's lock:
  bool occupe = false;
  // Set at creation and after each accepted piece; ouvrir compares it to expire idle saves.
  std::chrono::steady_clock::time_point activite = std::chrono::steady_clock::now();
};

// Matches the endpoint itself or anything under it, but not a longer name sharing its prefix: with
// endpoint E, "E/abc" matches and "Eabc" does not.
bool chemin_enregistrement(std::string_view chemin) {
  return chemin == CHEMIN_ENREGISTREMENT ||
         (chemin.starts_with(CHEMIN_ENREGISTREMENT) && chemin.substr(CHEMIN_ENREGISTREMENT.size()).starts_with('/'));
}

EnregistrementsEnCours::EnregistrementsEnCours(Lanceur lanceur, std::chrono::steady_clock::duration inactivite)
    : lanceur_(std::move(lanceur)), inactivite_(inactivite) {}

// Any method other than POST gets 405. The bare endpoint opens a save and answers its id.
// "endpoint/<id>" with abandon=1 drops the save; otherwise it writes a piece.
ReponseEnregistrement EnregistrementsEnCours::traiter(std::string_view methode, std::string_view chemin,
                                                      std::string_view requete, const LireCorps& corps) {
  if (methode != "POST") return {405, std::string(REFUS_METHODE)};
  if (chemin == CHEMIN_ENREGISTREMENT) return ouvrir(requete);
  // The +1 skips the "/" that chemin_enregistrement guarantees after the endpoint.
  const auto id = chemin_enregistrement(chemin) ? chemin.substr(CHEMIN_ENREGISTREMENT.size() + 1) : std::string_view();
  // An empty id, or one with a further "/", is answered 404.
  if (id.empty() || id.find('/') != std::string_view::npos) return {404, std::string(ENVOI_INCONNU)};
  if (commun::parametre_requete(requete, "abandon") == "1") {
    retirer(std::string(id));
    return {200, ""};
  }
  return ecrire(std::string(id), requete, corps);
}

ReponseEnregistrement EnregistrementsEnCours::ouvrir(std::string_view requete) {
  auto ecriture =
      EcritureFichier::ouvrir(commun::parametre_requete(requete, "dossier"), commun::parametre_requete(requete, "nom"));
  // The file is opened before anything is registered, so a refused folder or name answers 500 and
  // no id.
  if (!ecriture) return {500, ecriture.erreur()};
  auto envoi =
      std::make_shared<Envoi>(std::move(ecriture).valeur(), commun::parametre_requete(requete, "ouvrir") == "1");
  auto id = commun::nouveau_jeton(commun::maintenant_ms());
  // A page reloaded in the middle of a save never comes back for it.
  std::vector<std::shared_ptr<Envoi>> perimes;
  {
    const std::lock_guard verrou(mutex_);
    for (auto it = envois_.begin(); it != envois_.end();) {
      // Idle time is measured from the new save's creation; busy saves are never expired, since a
      // thread is writing them.
      if (!it->second->occupe && envoi->activite - it->second->activite >= inactivite_) {
        // Expired saves go into perimes, which is destroyed only after the lock is released, so
        // their temporaries are unlinked outside the mutex.
        perimes.push_back(std::move(it->second));
        it = envois_.erase(it);
      } else {
        ++it;
      }
    }
    envois_.emplace(id, std::move(envoi));
  }
  return {200, std::move(id)};
}

ReponseEnregistrement EnregistrementsEnCours::ecrire(const std::string& id, std::string_view requete,
                                                     const LireCorps& corps) {
  std::shared_ptr<Envoi> envoi;
  {
    const std::lock_guard verrou(mutex_);
    const auto it = envois_.find(id);
    if (it == envois_.end()) return {404, std::string(ENVOI_INCONNU)};
    // A second piece arriving while one is being written gets 409 and leaves the save untouched.
    if (it->second->occupe) return {409, std::string(ENVOI_OCCUPE)};
    // Marked busy under the lock, then written without it; only this thread touches ecriture until
    // the flag is cleared.
    it->second->occupe = true;
    envoi = it->second;
  }
  // A failed piece drops the whole save: the temporary goes with the last reference to it.
  const auto echec = [&](int statut, std::string texte) {
    retirer(id);
    return ReponseEnregistrement{statut, std::move(texte)};
  };
  auto& ecriture = envoi->ecriture;
  // A piece must start exactly where the file ends: after 3 bytes, position=3 is accepted, while 0
  // or 5 drops the whole save with 409.
  if (commun::entier_decimal(commun::parametre_requete(requete, "position")) != ecriture.taille()) {
    return echec(409, std::string(MORCEAUX_DESORDONNES));
  }
  // The body is read in blocks of this size until corps returns 0.
  std::string tampon(TAMPON_RECEPTION, '\0');
  for (;;) {
    const auto lus = corps(tampon.data(), tampon.size());
    if (!lus) return echec(500, "Réception du fichier impossible : " + lus.erreur());
    if (lus.valeur() == 0) break;
    if (auto ecrit = ecriture.ecrire(std::string_view(tampon.data(), lus.valeur())); !ecrit) {
      return echec(500, ecrit.erreur());
    }
  }
  const bool fin = commun::parametre_requete(requete, "fin") == "1";
  {
    const std::lock_guard verrou(mutex_);
    const auto it = envois_.find(id);
    // Abandoned while this piece was written: nothing is renamed into place.
    if (it == envois_.end() || it->second != envoi) return {404, std::string(ENVOI_INCONNU)};
    // The last piece leaves the registry before the rename, so no other request can reach it while
    // terminer runs.
    if (fin) {
      envois_.erase(it);
    } else {
      // Not the last piece: the save is freed for the next one and its idle clock restarts.
      envoi->occupe = false;
      envoi->activite = std::chrono::steady_clock::now();
      return {200, ""};
    }
  }
  // The rename runs outside the lock.
  auto chemin = ecriture.terminer();
  if (!chemin) return {500, chemin.erreur()};
  if (envoi->ouvrir_apres) ouvrir_fichier_enregistre(chemin.valeur(), lanceur_);
  return {200, std::move(chemin).valeur()};
}

void EnregistrementsEnCours::retirer(const std::string& id) {
  // Declared before the lock so it is destroyed after the unlock: if this was the last reference,
  // the temporary is unlinked outside the mutex.
  std::shared_ptr<Envoi> retire;
  const std::lock_guard verrou(mutex_);
  if (const auto it = envois_.find(id); it != envois_.end()) {
    retire = std::move(it->second);
    envois_.erase(it);
  }
}

void EnregistrementsEnCours::abandonner_tout() {
  // Same ordering: every save is swapped out under the lock and destroyed after it; a busy save
  // lives on with its writer, which then answers 404.
  std::map<std::string, std::shared_ptr<Envoi>, std::less<>> retires;
  const std::lock_guard verrou(mutex_);
  retires.swap(envois_);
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
  // The URL reaches the opener as one argument.
  const auto lancement = lanceur(programme_ouvreur(), {std::string(url)});
  if (!lancement) return Erreur{"Ouverture externe impossible : " + lancement.erreur()};
  return Rien{};
}

}  // namespace korvel::fichiers
