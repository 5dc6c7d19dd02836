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
  const auto* magasin = contexte.magasin;
  table.enregistrer("demarrer_serveur_wifi", [lan, magasin](const Arguments& arguments) -> ResultatCommande {
    const auto port = arguments.port("port");
    if (!port) return Erreur{port.erreur()};
    const auto snapshot = arguments.texte("snapshotJson");
    if (!snapshot) return Erreur{snapshot.erreur()};
    auto statut = lan->demarrer(port.valeur(), snapshot.valeur(), magasin);
    if (!statut) return Erreur{statut.erreur()};
    return ReponseCommande(texte_json(statut.valeur()));
  });
  table.enregistrer("arreter_serveur_wifi", [lan](const Arguments&) -> ResultatCommande {
    lan->arreter();
    return ReponseCommande();
  });
  table.enregistrer("etat_serveur_wifi",
                    [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(texte_json(lan->statut())); });
  table.enregistrer("maj_snapshot_wifi", [lan](const Arguments& arguments) -> ResultatCommande {
    const auto snapshot = arguments.texte("snapshotJson");
    if (!snapshot) return Erreur{snapshot.erreur()};
    const auto revision = lan->maj_snapshot(snapshot.valeur());
    if (!revision) return Erreur{revision.erreur()};
    return ReponseCommande(texte_json({{"ok", true}, {"revision", revision.valeur()}}));
  });
  table.enregistrer("tirer_mutations_wifi",
                    [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(texte_json(lan->tirer())); });
  table.enregistrer("revoquer_session_wifi", [lan](const Arguments& arguments) -> ResultatCommande {
    const auto token = arguments.texte("token");
    if (!token) return Erreur{token.erreur()};
    lan->revoquer(token.valeur());
    return ReponseCommande();
  });

  return table;
}

}  // namespace korvel
