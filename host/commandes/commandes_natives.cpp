#include "commandes/commandes_natives.hpp"

namespace korvel {

namespace {

std::string texte_json(const nlohmann::json& valeur) {
  return valeur.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

TableCommandes creer_table_commandes(ContexteHote& contexte) {
  TableCommandes table;
  const auto lan = contexte.lan;
  const auto lanceur = contexte.lanceur;

  table.enregistrer("enregistrer_fichier_local", [lanceur](const Arguments& arguments) -> ResultatCommande {
    const auto dossier = arguments.texte("dossierApp");
    if (!dossier) return Erreur{dossier.erreur()};
    const auto nom = arguments.texte("nomFichier");
    if (!nom) return Erreur{nom.erreur()};
    const auto contenu = arguments.texte("contenuBase64");
    if (!contenu) return Erreur{contenu.erreur()};
    const auto ouvrir = arguments.booleen("ouvrirApres");
    if (!ouvrir) return Erreur{ouvrir.erreur()};
    auto chemin = fichiers::enregistrer_fichier_local(
        {dossier.valeur(), nom.valeur(), contenu.valeur(), ouvrir.valeur()}, lanceur);
    if (!chemin) return Erreur{chemin.erreur()};
    return ReponseCommande(std::move(chemin).valeur());
  });
  table.enregistrer("ouvrir_url_externe", [lanceur](const Arguments& arguments) -> ResultatCommande {
    const auto url = arguments.texte("url");
    if (!url) return Erreur{url.erreur()};
    const auto ouvert = fichiers::ouvrir_url_externe(url.valeur(), lanceur);
    if (!ouvert) return Erreur{ouvert.erreur()};
    return ReponseCommande();
  });

  table.enregistrer("etat_serveur_wifi",
                    [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(texte_json(lan->statut())); });

  return table;
}

}  // namespace korvel
