/*
 * Drives the six LAN commands end to end through the table built from a host context. The sequence
 * reads the default state, starts the server on a busy port, lets a test phone log in and post a
 * deletion, pulls it, publishes a full and then a partial snapshot, and finally revokes, stops and
 * checks refusals. Steps depend on their order: the login token is the one later pulled and
 * revoked, and the full publication is the base of the partial one.
 */
#include <gtest/gtest.h>

#include "commandes/commandes_natives.hpp"
#include "outils_test.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

// The six LAN commands through the command table, as the window and korvel-commandes call them.
TEST(CommandesLan, CycleComplet) {
  test::DossierDonnees dossier;
  ContexteHote contexte;
  contexte.lan = std::make_shared<RuntimeLan>(OptionsRuntime{nullptr, {}, "127.0.0.1"});
  contexte.magasin = &actifs::magasin_integre();
  const auto table = creer_table_commandes(contexte);
  // Each command answers JSON text. The helper records a failure with the command name and its
  // error. It returns a null JSON value when the call fails or answers nothing, so the field
  // lookups that follow still run.
  const auto texte = [&](const std::string& commande, const json& arguments) {
    const auto resultat = table.executer(commande, arguments);
    EXPECT_TRUE(resultat.ok()) << commande << " : " << (resultat.ok() ? "" : resultat.erreur());
    return resultat.ok() && resultat.valeur() ? json::parse(*resultat.valeur()) : json();
  };

  // Before any start, the reported port is 47820, the first one RuntimeLan::ports_a_essayer(0)
  // yields.
  EXPECT_EQ(texte("etat_serveur_wifi", json::object())["port"], 47820);
  // Port 0 lets the system choose a free port. The socket stays open for the whole test, so that
  // port is occupied when the server is asked for it.
  const auto ecoute = posix::ecouter_tcp("127.0.0.1", 0);
  const auto port = posix::port_local(ecoute.valeur()).valeur();
  const json snapshot = {
      {"comptes",
       json::array(
           {{{"id", "c1"}, {"identifiant", "awa"}, {"role", "gestionnaire"}, {"actif", true}, {"pin_hash_hex", "p"}}})},
      {"tables", {{"biens", json::array()}}}};
  const auto statut = texte("demarrer_serveur_wifi", {{"port", port}, {"snapshotJson", snapshot.dump()}});
  ASSERT_EQ(statut["actif"], true);
  ASSERT_NE(statut["port"], port);  // still held above: the next port was taken
  const auto port_reel = statut["port"].get<std::uint16_t>();
  EXPECT_EQ(statut["url_base"], "http://127.0.0.1:" + std::to_string(port_reel));

  test::Telephone telephone(port_reel);
  // The phone is registered with the runtime under "awa". Its PIN hash "p" matches the snapshot's
  // only account, so the login answers 200.
  telephone.inscrire(*contexte.lan, "awa");
  ASSERT_EQ(telephone.connecter({{"identifiant", "awa"}, {"pin_hash_hex", "p"}}).code, 200);
  const auto jeton = telephone.jeton;
  ASSERT_EQ(
      telephone
          .requete_session("POST", "/api/wifi/mutate", R"({"op_uuid":"o1","type":"delete","table":"biens","id":"b1"})")
          .code,
      200);
  // The pull returns the deletion the phone queued and the open sessions, whose token is the one
  // from the login.
  const auto tirees = texte("tirer_mutations_wifi", json::object());
  ASSERT_EQ(tirees["mutations"].size(), 1U);
  EXPECT_EQ(tirees["mutations"][0]["id"], "b1");
  EXPECT_EQ(tirees["sessions"][0]["token"], jeton);
  const auto publiee = texte("maj_snapshot_wifi", {{"snapshotJson", snapshot.dump()}});
  EXPECT_EQ(publiee["revision"], 3);
  // A partial publication builds on the last one only.
  const json changements = {{"tables", {{"biens", json::array({{{"id", "b2"}}})}}}};
  // The partial publication names the full one as its base and adds record b2. It moves to
  // revision 4 and gets a new publication value.
  const auto partielle =
      texte("maj_partielle_snapshot_wifi", {{"base", publiee["publication"]}, {"changementsJson", changements.dump()}});
  EXPECT_EQ(partielle["revision"], 4);
  EXPECT_NE(partielle["publication"], publiee["publication"]);
  // Reusing the same base is refused once a newer publication exists.
  EXPECT_FALSE(table
                   .executer("maj_partielle_snapshot_wifi",
                             {{"base", publiee["publication"]}, {"changementsJson", changements.dump()}})
                   .ok());
  // A truncated JSON text is refused, with an error that starts with the prefix checked below.
  const auto invalide = table.executer("maj_snapshot_wifi", {{"snapshotJson", "[1,"}});
  ASSERT_FALSE(invalide.ok());
  EXPECT_TRUE(invalide.erreur().starts_with("Snapshot JSON invalide : "));

  // Revoking and stopping succeed without a value. After the revocation the state lists no
  // session.
  EXPECT_FALSE(table.executer("revoquer_session_wifi", {{"token", jeton}}).valeur().has_value());
  EXPECT_TRUE(texte("etat_serveur_wifi", json::object())["sessions"].empty());
  EXPECT_FALSE(table.executer("arreter_serveur_wifi", json::object()).valeur().has_value());
  EXPECT_EQ(texte("etat_serveur_wifi", json::object())["actif"], false);
  // 70000 does not fit a 16-bit port, so the start is refused.
  EXPECT_FALSE(table.executer("demarrer_serveur_wifi", {{"port", 70000}, {"snapshotJson", ""}}).ok());
}

}  // namespace
}  // namespace korvel::lan
