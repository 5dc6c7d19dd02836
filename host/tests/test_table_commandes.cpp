#include <gtest/gtest.h>

#include <stdexcept>

#include "commandes/commandes_natives.hpp"
#include "commandes/pont.hpp"

namespace korvel {
namespace {

class TableNative : public ::testing::Test {
 protected:
  ContexteHote contexte;
  TableCommandes table = creer_table_commandes(contexte);
};

TEST_F(TableNative, EtatInitialDuServeurWifi) {
  const auto resultat = table.executer("etat_serveur_wifi", nlohmann::json::object());
  ASSERT_TRUE(resultat.ok()) << resultat.erreur();
  const auto statut = nlohmann::json::parse(resultat.valeur().value());
  EXPECT_EQ(statut, nlohmann::json::parse(
                        R"({"actif":false,"ip":"127.0.0.1","port":47820,"url_base":"","sessions":[],"revision":0})"));
  // No arguments at all is the same as an empty object.
  EXPECT_TRUE(table.executer("etat_serveur_wifi", nullptr).ok());
}

TEST_F(TableNative, CommandeInconnueEtArgumentsMalformes) {
  const auto inconnue = table.executer("formater_disque", nlohmann::json::object());
  ASSERT_FALSE(inconnue.ok());
  EXPECT_EQ(inconnue.erreur(), "Commande native inconnue : « formater_disque ».");

  for (const auto& arguments : {nlohmann::json::array(), nlohmann::json("texte"), nlohmann::json(3)}) {
    const auto resultat = table.executer("etat_serveur_wifi", arguments);
    ASSERT_FALSE(resultat.ok());
    EXPECT_EQ(resultat.erreur(), "Arguments invalides pour la commande etat_serveur_wifi : un objet JSON est attendu.");
  }
}

TEST(TableCommandes, ErreursDesGestionnairesEtArgumentsTypes) {
  TableCommandes table;
  table.enregistrer("lance", [](const Arguments&) -> ResultatCommande { throw std::runtime_error("boum"); });
  table.enregistrer("port", [](const Arguments& a) -> ResultatCommande {
    const auto port = a.port("port");
    if (!port) return Erreur{port.erreur()};
    return ReponseCommande(std::to_string(port.valeur()));
  });
  EXPECT_THROW(table.enregistrer("port", [](const Arguments&) -> ResultatCommande { return ReponseCommande(); }),
               std::logic_error);

  EXPECT_EQ(table.executer("lance", {}).erreur(), "Échec de la commande lance : boum");
  EXPECT_EQ(table.executer("port", {{"port", 47820}}).valeur(), "47820");
  for (const auto& arguments : {nlohmann::json::object(), nlohmann::json{{"port", -1}}, nlohmann::json{{"port", 65536}},
                                nlohmann::json{{"port", "47820"}}, nlohmann::json{{"port", 1.5}}}) {
    EXPECT_EQ(table.executer("port", arguments).erreur(),
              "Argument « port » manquant ou invalide pour la commande port : entier de 0 à 65535 attendu.")
        << arguments;
  }
}

TEST_F(TableNative, MessagesDuPont) {
  const auto ok = traiter_message_pont(table, R"({"commande":"etat_serveur_wifi","arguments":{}})");
  ASSERT_TRUE(ok.ok());
  EXPECT_NE(ok.valeur()->find("\"actif\":false"), std::string::npos);

  for (const std::string_view message : {"", "{", "[]", R"({"arguments":{}})", R"({"commande":42})"}) {
    const auto resultat = traiter_message_pont(table, message);
    ASSERT_FALSE(resultat.ok()) << message;
    EXPECT_EQ(resultat.erreur(), "Message invalide pour le pont natif : le nom de la commande manque.");
  }
  EXPECT_EQ(traiter_message_pont(table, R"({"commande":"inconnue"})").erreur(),
            "Commande native inconnue : « inconnue ».");
}

}  // namespace
}  // namespace korvel
