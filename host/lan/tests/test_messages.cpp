// The phones' messages against web/lan/messages-telephones.json, the examples the web side reads
// too (web/lan/messages.test.ts): every valid example comes back whole through the JSON form the
// server reads or writes it with, and every malformed change is refused with the same code and
// sentence as on the phone. A member renamed on either side fails one of them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "lan/collaborateurs.hpp"
#include "lan/formats.hpp"
#include "lan/noms_communs.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

const json& exemples() {
  static const json fichier = [] {
    std::ifstream flux(KORVEL_MESSAGES_TELEPHONES);
    return json::parse(flux, nullptr, false);
  }();
  return fichier;
}

constexpr std::int64_t MAINTENANT = 1765584000000;
const std::string JETON(64, 'a');

/** A state with one manager's session and the table "biens", as the examples use them. */
EtatPartage etat_exemple() {
  EtatPartage etat;
  etat.tables_autorisees = {"biens"};
  etat.tables["biens"] = json::array({{{"id", "b1"}, {"titre", "Villa"}, {"version_enregistrement", 1}}});
  etat.comptes = json::array({{{"id", "c-awa"}, {"identifiant", "awa"}, {"role", "gestionnaire"}, {"actif", true}}});
  Session session;
  session.token = JETON;
  session.empreinte = empreinte_jeton(JETON);
  session.compte_id = "c-awa";
  session.identifiant = "awa";
  session.role = "gestionnaire";
  session.cree_le_ms = MAINTENANT;
  session.derniere_activite_ms = MAINTENANT;
  session.expire_le_ms = MAINTENANT + 3'600'000;
  etat.sessions.push_back(session);
  return etat;
}

template <class T>
json aller_retour(const json& message) {
  return json(message.get<T>());
}

/** The members of a snapshot the server answers: whole, or after a removal with `depuis`. */
json membres_snapshot(const json& exemple) {
  auto etat = etat_exemple();
  auto reponse = lire_snapshot(etat, JETON, MAINTENANT);
  if (exemple.contains("depuis")) {
    const auto depuis = etat.revision;
    const json suppression = {{"op_uuid", "op-s"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}};
    EXPECT_EQ(muter(etat, JETON, suppression, MAINTENANT).code, 200);
    reponse = lire_snapshot(etat, JETON, MAINTENANT, {}, depuis);
  }
  const auto corps = json::parse(reponse.texte.value_or(reponse.corps.dump()));
  json membres = json::object();
  for (const auto& [cle, valeur] : exemple.items()) membres[cle] = corps.contains(cle);
  for (const auto& [cle, valeur] : corps.items()) membres[cle] = exemple.contains(cle);
  return membres;
}

/** For each message the server reads or writes: the example as the server's form gives it back. */
const std::map<std::string, std::function<json(const json&)>>& formes() {
  static const std::map<std::string, std::function<json(const json&)>> table = {
      {"reponse_rejoindre", aller_retour<ReponseRejoindre>},
      {"reponse_defi", aller_retour<ReponseDefi>},
      {"demande_connexion", aller_retour<DemandeConnexion>},
      {"reponse_connexion", aller_retour<ReponseConnexion>},
      {"tete_requete", aller_retour<TeteRequete>},
      {"tete_reponse", aller_retour<TeteReponse>},
      {"demande_mutation", aller_retour<DemandeMutation>},
      {"reponse_mutation", aller_retour<ReponseMutation>},
      {"conflit", aller_retour<Conflit>},
      {"refus", aller_retour<Refus>},
      {"mutation_tiree", aller_retour<Mutation>},
      {"modifications_tirees", aller_retour<ModificationsTirees>},
      {"reponse_deconnexion",
       [](const json&) {
         auto etat = etat_exemple();
         return deconnecter(etat, JETON).corps;
       }},
  };
  return table;
}

TEST(MessagesTelephones, ChaqueMessageDuServeurEstVerifie) {
  ASSERT_TRUE(exemples().is_object()) << "exemples illisibles : " << KORVEL_MESSAGES_TELEPHONES;
  std::set<std::string> attendues;
  for (const auto& [sorte, liste] : exemples()["valides"].items()) attendues.insert(sorte);
  for (const auto& sorte : exemples()["telephone_seulement"]) attendues.erase(sorte.get<std::string>());
  std::set<std::string> verifiees{"reponse_snapshot"};
  for (const auto& [sorte, forme] : formes()) verifiees.insert(sorte);
  EXPECT_EQ(verifiees, attendues);
}

TEST(MessagesTelephones, ExemplesRelusEntiers) {
  ASSERT_TRUE(exemples().is_object());
  for (const auto& [sorte, forme] : formes()) {
    for (const auto& message : exemples()["valides"][sorte]) {
      EXPECT_EQ(forme(message), message) << sorte;
    }
  }
}

TEST(MessagesTelephones, SnapshotAuxMembresDesExemples) {
  ASSERT_TRUE(exemples().is_object());
  for (const auto& exemple : exemples()["valides"]["reponse_snapshot"]) {
    const auto membres = membres_snapshot(exemple);
    for (const auto& [cle, commun] : membres.items()) EXPECT_TRUE(commun.get<bool>()) << cle;
  }
}

TEST(MessagesTelephones, ChangementsMalFormesRefusesCommeSurLeTelephone) {
  ASSERT_TRUE(exemples().is_object());
  int verifies = 0;
  for (const auto& cas : exemples()["invalides"]) {
    if (!cas.contains("code")) continue;  // a message only the phone reads
    ASSERT_EQ(cas["sorte"], "demande_mutation");
    auto etat = etat_exemple();
    const auto reponse = muter(etat, JETON, cas["message"], MAINTENANT);
    EXPECT_EQ(reponse.corps.value("code", ""), cas["code"]) << cas["message"].dump();
    EXPECT_EQ(reponse.corps.value("erreur", ""), cas["erreur"]) << cas["message"].dump();
    EXPECT_EQ(etat.revision, 0u);
    ++verifies;
  }
  EXPECT_GE(verifies, 5);
}

}  // namespace
}  // namespace korvel::lan
