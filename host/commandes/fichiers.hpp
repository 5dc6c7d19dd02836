#pragma once
// Saving a generated file (PDF, CSV, backup, sync package) into the user's documents folder, and
// opening a WhatsApp link in the desktop's own handler.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commun/resultat.hpp"
#include "platform/posix/descripteur.hpp"

namespace korvel::fichiers {

inline constexpr std::string_view DOSSIER_PAR_DEFAUT = "KORVEL";
inline constexpr std::string_view FICHIER_PAR_DEFAUT = "document-korvel.pdf";
inline constexpr std::string_view PREFIXE_WHATSAPP = "https://wa.me/";
inline constexpr std::string_view OUVREUR_PAR_DEFAUT = "xdg-open";
/** Replaces the desktop opener, for tests. */
inline constexpr const char* VARIABLE_OUVREUR = "KORVEL_OUVREUR";

/**
 * Keeps ASCII letters, digits, space, "_", "-" and "."; everything else becomes "_". Trimmed, outer
 * dots removed; an empty result or one containing ".." gives the default, so no name can leave
 * the target folder.
 */
[[nodiscard]] std::string assainir_nom(std::string_view nom, std::string_view defaut);

/** Standard base64; white space ignored, stops at the first "=", trailing bits dropped. */
[[nodiscard]] Resultat<std::string> decoder_base64(std::string_view texte);

/**
 * Base folder of saved files: $XDG_DOCUMENTS_DIR, else $HOME/Documents, else $XDG_DATA_HOME or
 * $HOME/.local/share, else the temporary folder.
 */
[[nodiscard]] std::filesystem::path dossier_documents();

/** Starts a program with arguments and does not wait; replaced in tests. */
using Lanceur = std::function<Resultat<Rien>(const std::string& programme, const std::vector<std::string>& arguments)>;

struct DemandeEnregistrement {
  std::string dossier_app;
  std::string nom_fichier;
  std::string contenu_base64;
  bool ouvrir_apres = false;
};

/**
 * Writes the file whole (replacing one of the same name), readable by the user only, and returns
 * its full path. The application's sub-folder must be a real folder inside the documents folder.
 */
[[nodiscard]] Resultat<std::string> enregistrer_fichier_local(const DemandeEnregistrement& demande,
                                                              const Lanceur& lanceur);

/**
 * A file written a piece at a time into the application's folder of the documents, under the same
 * rules as enregistrer_fichier_local: a private temporary beside the target, renamed over it by
 * `terminer` once whole. Dropped before that (a failed write, an abandoned save, the window
 * closing), it removes its temporary, so no half file ever carries the user's name.
 */
class EcritureFichier {
 public:
  /** Creates the folder if needed and the temporary; the folder must be a real one. */
  [[nodiscard]] static Resultat<EcritureFichier> ouvrir(std::string_view dossier_app, std::string_view nom_fichier);

  EcritureFichier(EcritureFichier&& autre) noexcept;
  EcritureFichier& operator=(EcritureFichier&&) = delete;
  EcritureFichier(const EcritureFichier&) = delete;
  EcritureFichier& operator=(const EcritureFichier&) = delete;
  ~EcritureFichier();

  /** Appends to the temporary; after a failure the temporary is gone and every call fails. */
  [[nodiscard]] Resultat<Rien> ecrire(std::string_view morceau);
  /** Bytes written so far. */
  [[nodiscard]] std::uint64_t taille() const { return taille_; }
  /** Renames the whole file over the target (replacing one of the same name); its full path. */
  [[nodiscard]] Resultat<std::string> terminer();

 private:
  EcritureFichier(posix::Descripteur repertoire, posix::Descripteur fichier, std::string temporaire,
                  std::string nom_fichier, std::filesystem::path dossier);
  void abandonner();

  posix::Descripteur repertoire_;
  posix::Descripteur fichier_;
  std::string temporaire_;
  std::string nom_fichier_;
  std::filesystem::path dossier_;
  std::uint64_t taille_ = 0;
};

/** Starts the desktop opener on a saved file; opening is a convenience, its failure is ignored. */
void ouvrir_fichier_enregistre(const std::string& chemin, const Lanceur& lanceur);

/**
 * The window's file endpoint, under the page's own origin: the page posts a generated file's raw
 * bytes there in pieces instead of a base64 text through the bridge.
 *   POST /_enregistrement?dossier=…&nom=…&ouvrir=0|1          opens a save; answers its id
 *   POST /_enregistrement/<id>?position=N[&fin=1]  (body)     appends the body's bytes, which
 *        must start at byte N of the file; with fin=1 the file is complete: answers its full path
 *   POST /_enregistrement/<id>?abandon=1                      drops the save and its temporary
 * Errors answer a French sentence (the texts of enregistrer_fichier_local for the file itself);
 * a failed piece drops its save. Every method but POST is refused. Calls may come from any
 * thread; one save takes one piece at a time.
 */
inline constexpr std::string_view CHEMIN_ENREGISTREMENT = "/_enregistrement";

/** True for the endpoint's path or a path under it: the window answers these itself. */
[[nodiscard]] bool chemin_enregistrement(std::string_view chemin);

struct ReponseEnregistrement {
  int statut = 200;
  std::string texte;
};

/** Reads the next bytes of a request's body into `tampon`: how many (0 at its end), or an error. */
using LireCorps = std::function<Resultat<std::size_t>(char* tampon, std::size_t taille)>;

class EnregistrementsEnCours {
 public:
  /** Saves left without a piece for `inactivite` are dropped when another one opens. */
  explicit EnregistrementsEnCours(Lanceur lanceur,
                                  std::chrono::steady_clock::duration inactivite = std::chrono::minutes(10));

  /** `chemin` is the URI's path, `requete` its query string (without "?"). */
  [[nodiscard]] ReponseEnregistrement traiter(std::string_view methode, std::string_view chemin,
                                              std::string_view requete, const LireCorps& corps);
  /** Drops every save not being written; a save being written is dropped once its piece ends. */
  void abandonner_tout();

 private:
  struct Envoi;
  [[nodiscard]] ReponseEnregistrement ouvrir(std::string_view requete);
  [[nodiscard]] ReponseEnregistrement ecrire(const std::string& id, std::string_view requete, const LireCorps& corps);
  void retirer(const std::string& id);

  Lanceur lanceur_;
  std::chrono::steady_clock::duration inactivite_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Envoi>, std::less<>> envois_;
};

/** "https://wa.me/" and a path, in printable ASCII only: the one kind of link the host opens. */
[[nodiscard]] bool lien_whatsapp(std::string_view url);

[[nodiscard]] Resultat<Rien> ouvrir_url_externe(std::string_view url, const Lanceur& lanceur);

/** The desktop opener: $KORVEL_OUVREUR, else xdg-open. */
[[nodiscard]] std::string programme_ouvreur();

}  // namespace korvel::fichiers
