/*
 * Builds the table of native commands that are called by name. Each handler reads its named
 * arguments and returns the first argument error unchanged. It then calls the file helpers, the
 * print settings or the LAN runtime, and wraps the outcome as an empty, text or JSON answer. The
 * shared pointers are copied into the lambdas, so the handlers keep the LAN runtime and print
 * settings alive on their own. The store is captured as a raw pointer and must outlive the table.
 * Every LAN command is registered with shared-state access, and the pull uses the deferred
 * variant.
 */
#include "commandes/commandes_natives.hpp"

namespace korvel {

namespace {

std::string texte_json(const nlohmann::json& valeur) {
  // Compact output with no indentation; invalid UTF-8 in a string is replaced instead of throwing,
  // so a bad byte in a status cannot turn a successful command into an exception.
  return valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

TableCommandes creer_table_commandes(ContexteHote& contexte) {
  TableCommandes table;
  // Copied out of the context so each lambda captures by value only what it uses.
  const auto lan = contexte.lan;
  const auto* magasin = contexte.magasin;
  const auto lanceur = contexte.lanceur;
  const auto impression = contexte.impression;

  table.enregistrer("enregistrer_fichier_local", [lanceur](const Arguments& arguments) -> ResultatCommande {
    const auto dossier = arguments.texte("dossierApp");
    if (!dossier) return Erreur{dossier.erreur()};
    const auto nom = arguments.texte("nomFichier");
    if (!nom) return Erreur{nom.erreur()};
    const auto contenu = arguments.texte("contenuBase64");
    if (!contenu) return Erreur{contenu.erreur()};
    const auto ouvrir = arguments.booleen("ouvrirApres");
    if (!ouvrir) return Erreur{ouvrir.erreur()};
    // The save runs only after all four arguments were read; the answer is the saved file's full
    // path.
    auto chemin = fichiers::enregistrer_fichier_local(
        {dossier.valeur(), nom.valeur(), contenu.valeur(), ouvrir.valeur()}, lanceur);
    if (!chemin) return Erreur{chemin.erreur()};
    return ReponseCommande(std::move(chemin).valeur());
  });
  table.enregistrer("ouvrir_url_externe", [lanceur](const Arguments& arguments) -> ResultatCommande {
    const auto url = arguments.texte("url");
    if (!url) return Erreur{url.erreur()};
    // The URL filter and the launch both live in fichiers::ouvrir_url_externe; this handler only
    // forwards its refusal.
    const auto ouvert = fichiers::ouvrir_url_externe(url.valeur(), lanceur);
    if (!ouvert) return Erreur{ouvert.erreur()};
    return ReponseCommande();
  });

  table.enregistrer("preparer_impression", [impression](const Arguments& arguments) -> ResultatCommande {
    const auto orientation = arguments.texte("orientation");
    if (!orientation) return Erreur{orientation.erreur()};
    // Only these two exact values are accepted; any other leaves the previous orientation in
    // place.
    if (orientation.valeur() != "portrait" && orientation.valeur() != "landscape") {
      return Erreur{"Orientation d'impression inconnue : " + orientation.valeur()};
    }
    // Stored in the atomic shared with the window through the context's pointer.
    impression->paysage = orientation.valeur() == "landscape";
    return ReponseCommande();
  });

  table.enregistrer(
      "demarrer_serveur_wifi",
      [lan, magasin](const Arguments& arguments) -> ResultatCommande {
        const auto port = arguments.port("port");
        if (!port) return Erreur{port.erreur()};
        const auto snapshot = arguments.texte("snapshotJson");
        if (!snapshot) return Erreur{snapshot.erreur()};
        // The store pointer is passed along with the port and the initial snapshot; a successful
        // start answers with the returned status as JSON.
        auto statut = lan->demarrer(port.valeur(), snapshot.valeur(), magasin);
        if (!statut) return Erreur{statut.erreur()};
        return ReponseCommande(texte_json(statut.valeur()));
      },
      Acces::etat_partage);
  table.enregistrer(
      "arreter_serveur_wifi",
      [lan](const Arguments&) -> ResultatCommande {
        // Takes no arguments and always answers empty.
        lan->arreter();
        return ReponseCommande();
      },
      Acces::etat_partage);
  table.enregistrer(
      "etat_serveur_wifi",
      [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(texte_json(lan->statut())); },
      Acces::etat_partage);
  table.enregistrer(
      "maj_snapshot_wifi",
      [lan](const Arguments& arguments) -> ResultatCommande {
        const auto snapshot = arguments.texte("snapshotJson");
        if (!snapshot) return Erreur{snapshot.erreur()};
        // The answer pairs the new revision with lan->publication(), read right after the update.
        const auto revision = lan->maj_snapshot(snapshot.valeur());
        if (!revision) return Erreur{revision.erreur()};
        return ReponseCommande(
            texte_json({{"ok", true}, {"revision", revision.valeur()}, {"publication", lan->publication()}}));
      },
      Acces::etat_partage);
  table.enregistrer(
      "maj_partielle_snapshot_wifi",
      [lan](const Arguments& arguments) -> ResultatCommande {
        const auto base = arguments.texte("base");
        if (!base) return Erreur{base.erreur()};
        const auto changements = arguments.texte("changementsJson");
        if (!changements) return Erreur{changements.erreur()};
        // base and the changes text are passed through as given; errors come back from the runtime
        // unchanged.
        const auto revision = lan->maj_partielle_snapshot(base.valeur(), changements.valeur());
        if (!revision) return Erreur{revision.erreur()};
        return ReponseCommande(
            texte_json({{"ok", true}, {"revision", revision.valeur()}, {"publication", lan->publication()}}));
      },
      Acces::etat_partage);
  // The pull carries every change collaborators made since the last one: its answer may take long
  // to write, so the window never writes it on its main thread.
  table.enregistrer(
      "tirer_mutations_wifi",
      [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(texte_json(lan->tirer())); },
      Acces::etat_partage_differe);
  table.enregistrer(
      "revoquer_session_wifi",
      [lan](const Arguments& arguments) -> ResultatCommande {
        const auto token = arguments.texte("token");
        if (!token) return Erreur{token.erreur()};
        // The revocation result is not checked; the command always answers empty once a token is
        // given.
        lan->revoquer(token.valeur());
        return ReponseCommande();
      },
      Acces::etat_partage);

  // Returned by value to the caller, which decides where the table is used.
  return table;
}

}  // namespace korvel
