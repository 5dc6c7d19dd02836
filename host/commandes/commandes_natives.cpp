#include "commandes/commandes_natives.hpp"

namespace korvel {

TableCommandes creer_table_commandes(ContexteHote& contexte) {
  TableCommandes table;
  const auto lan = contexte.lan;

  table.enregistrer("etat_serveur_wifi",
                    [lan](const Arguments&) -> ResultatCommande { return ReponseCommande(lan->statut().dump()); });

  return table;
}

}  // namespace korvel
