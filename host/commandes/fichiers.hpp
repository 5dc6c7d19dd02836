#pragma once
// Saving a generated file (PDF, CSV, backup, sync package) into the user's documents folder, and
// opening a WhatsApp link in the desktop's own handler.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resultat.hpp"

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

/** "https://wa.me/" and a path, in printable ASCII only: the one kind of link the host opens. */
[[nodiscard]] bool lien_whatsapp(std::string_view url);

[[nodiscard]] Resultat<Rien> ouvrir_url_externe(std::string_view url, const Lanceur& lanceur);

/** The desktop opener: $KORVEL_OUVREUR, else xdg-open. */
[[nodiscard]] std::string programme_ouvreur();

}  // namespace korvel::fichiers
