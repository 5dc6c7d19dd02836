/*
 * Tests the collaborator logic by calling the state functions directly on an in-memory EtatPartage
 * (connecter, muter, lire_snapshot, deconnecter, rejoindre and info), passing every timestamp
 * explicitly instead of reading a clock. etat_initial builds a fresh state for each test with five
 * accounts, three invitations and one record. connexion logs an account in through a sealed login
 * and returns the token that muter and lire_snapshot then take. The telephone_test helpers seal
 * join and login bodies against the very state they are given, so each request must be built from
 * the state it is passed to. The cases cover record versions and conflicts, idempotent replays,
 * rights by role, session expiry, invitations and the throttling of logins and joins.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "lan/collaborateurs.hpp"
#include "lan/limites.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

// The fixed "now", in milliseconds, for every test; each delay below is an offset from it.
constexpr std::int64_t T0 = 1765584000000;

// Every field is built from the id, so the hashes a test sends are predictable, for example
// "pin-c-gest" for c-gest; with avec_mdp false the password hash is empty.
json compte(const std::string& id, const std::string& identifiant, const std::string& role, bool avec_mdp = true) {
  return {{"id", id},
          {"identifiant", identifiant},
          {"nom_complet", "Nom " + identifiant},
          {"role", role},
          {"sel_hex", "sel-" + id},
          {"pin_hash_hex", "pin-" + id},
          {"mot_de_passe_hash_hex", avec_mdp ? "mdp-" + id : ""},
          {"actif", true},
          {"premier_acces", false}};
}

// The principal's accounts and one module store with a record at version 3.
EtatPartage etat_initial() {
  EtatPartage etat;
  // Position matters: later tests reach comptes[1] (gest), [2] (op), [3] (lect) and [4] (neuf) by
  // index, and c-prop is the only account without a password.
  etat.comptes = json::array({compte("c-prop", "Proprio", "proprietaire", false),
                              compte("c-gest", "gest", "gestionnaire"), compte("c-op", "op", "operateur"),
                              compte("c-lect", "lect", "lecteur"), compte("c-neuf", "neuf", "operateur")});
  // Only c-neuf is on first access, and it is the account the active invitation 123456 belongs to.
  etat.comptes[4]["premier_acces"] = true;
  // The three entries cover the join cases: one active until 900000 ms after T0, one whose expiry
  // is already past, and one cancelled.
  etat.invitations =
      json::array({{{"code", "123456"},
                    {"statut", "active"},
                    {"expire_le_ms", T0 + 900000},
                    {"collaborateur_id", "c-neuf"},
                    {"identifiant", "neuf"}},
                   {{"code", "654321"}, {"statut", "active"}, {"expire_le_ms", T0 - 1}, {"collaborateur_id", "c-op"}},
                   {{"code", "111111"}, {"statut", "annulee"}, {"collaborateur_id", "c-op"}}});
  // The upsert tests depend on version 3 and on cree_le: the next write must give version 4 and
  // keep cree_le.
  etat.tables["biens"] =
      json::array({{{"id", "b1"}, {"version_enregistrement", 3}, {"cree_le", "hier"}, {"titre", "T"}}});
  etat.tables_autorisees = {"biens"};
  return etat;
}

std::string connexion(EtatPartage& etat, const std::string& identifiant, std::int64_t maintenant = T0) {
  // Stored identifiers are lower-cased before the comparison, so "proprio" finds "Proprio"; the
  // account must exist, since a miss would dereference end().
  const auto& c = *std::find_if(etat.comptes.begin(), etat.comptes.end(), [&](const json& x) {
    auto nom = x["identifiant"].get<std::string>();
    for (auto& lettre : nom) lettre = static_cast<char>(std::tolower(static_cast<unsigned char>(lettre)));
    return nom == identifiant;
  });
  // Sends the account's own hashes, so the login succeeds unless the test has changed the account
  // or triggered throttling.
  const auto reponse = connecter(etat,
                                 test::connexion_scellee(etat,
                                                         {{"identifiant", identifiant},
                                                          {"pin_hash_hex", c["pin_hash_hex"]},
                                                          {"mot_de_passe_hash_hex", c["mot_de_passe_hash_hex"]}},
                                                         maintenant),
                                 maintenant);
  EXPECT_EQ(reponse.code, 200) << reponse.corps.dump();
  // An empty token after a failed login makes the later calls see a missing session.
  return reponse.corps.value("token", "");
}

// With no base, base_version is left out entirely; for a new id that gives version 1.
json upsert(const std::string& op, const std::string& id, std::optional<int> base = {}, bool force = false) {
  json corps = {{"op_uuid", op}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", id}, {"titre", op}}}};
  if (base) corps["base_version"] = *base;
  if (force) corps["force"] = true;
  return corps;
}

// b1 starts at version 3, so gest's upsert on base 3 gives 4; op's later upsert on the stale base
// 3 gets 409 with the current record and no new revision; force gives 5; base 7 gives 8, one more
// than the base sent; a new id starts at 1.
TEST(Collaborateurs, VersionsEtConflits) {
  auto etat = etat_initial();
  const auto a = connexion(etat, "gest");
  const auto b = connexion(etat, "op");

  auto r = muter(etat, a, upsert("op-1", "b1", 3), T0);
  ASSERT_EQ(r.code, 200) << r.corps.dump();
  EXPECT_EQ(r.corps["record"]["version_enregistrement"], 4);
  EXPECT_EQ(r.corps["record"]["cree_le"], "hier");
  EXPECT_EQ(r.corps["record"]["modifie_le"], "2025-12-13T00:00:00.000Z");
  EXPECT_EQ(r.corps["record"]["est_formation"], false);
  EXPECT_TRUE(r.sauvegarder);

  const auto revision = etat.revision;
  r = muter(etat, b, upsert("op-2", "b1", 3), T0);
  EXPECT_EQ(r.code, 409);
  EXPECT_EQ(r.corps["conflit"], true);
  EXPECT_EQ(r.corps["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
  EXPECT_EQ(r.corps["current"]["version_enregistrement"], 4);
  EXPECT_EQ(etat.revision, revision);

  // The refused op-2 was not recorded as applied, so sending the same op_uuid again with force is
  // not mistaken for a replay.
  r = muter(etat, b, upsert("op-2", "b1", 3, true), T0);
  EXPECT_EQ(r.corps["record"]["version_enregistrement"], 5);
  r = muter(etat, b, upsert("op-3", "b1", 7), T0);
  EXPECT_EQ(r.corps["record"]["version_enregistrement"], 8);
  r = muter(etat, b, upsert("op-4", "neuf"), T0);
  EXPECT_EQ(r.corps["record"]["version_enregistrement"], 1);
  EXPECT_EQ(r.corps["record"]["cree_le"], "2025-12-13T00:00:00.000Z");
  // Four changes are queued, but the revision rises by only 3 because it was read after the first
  // one.
  EXPECT_EQ(etat.file_modifications.size(), 4U);
  EXPECT_EQ(etat.file_modifications[0].utilisateur, "gest");
  EXPECT_EQ(etat.revision, revision + 3);
}

// A second op-1 gets the idempotent answer and nothing is saved; even a body with an unknown type
// is answered as a replay, so the op_uuid is checked before the body is validated.
TEST(Collaborateurs, RejeuIdempotent) {
  auto etat = etat_initial();
  const auto jeton = connexion(etat, "gest");
  ASSERT_EQ(muter(etat, jeton, upsert("op-1", "b2"), T0).code, 200);
  const auto rejeu = muter(etat, jeton, upsert("op-1", "b2"), T0);
  EXPECT_EQ(rejeu.code, 200);
  EXPECT_EQ(rejeu.corps, json({{"ok", true}, {"idempotent", true}, {"revision", etat.revision}}));
  EXPECT_FALSE(rejeu.sauvegarder);
  auto type_inconnu = upsert("op-1", "b2");
  type_inconnu["type"] = "autre";
  EXPECT_EQ(muter(etat, jeton, type_inconnu, T0).corps["idempotent"], true);
  EXPECT_EQ(etat.file_modifications.size(), 1U);
}

TEST(Collaborateurs, DroitsParRole) {
  struct Cas {
    std::string identifiant;
    int code_upsert;
    int code_delete;
  };
  // Each role gets a fresh state, so one role's delete of b1 cannot change the next role's result.
  for (const auto& [identifiant, code_upsert, code_delete] :
       {Cas{"lect", 403, 403}, Cas{"op", 200, 403}, Cas{"gest", 200, 200}, Cas{"proprio", 200, 200}}) {
    auto etat = etat_initial();
    const auto jeton = connexion(etat, identifiant);
    EXPECT_EQ(muter(etat, jeton, upsert("u", "b9"), T0).code, code_upsert) << identifiant;
    const auto suppression =
        muter(etat, jeton, {{"op_uuid", "d"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}}, T0);
    EXPECT_EQ(suppression.code, code_delete) << identifiant;
  }
  auto etat = etat_initial();
  EXPECT_EQ(muter(etat, connexion(etat, "lect"), upsert("u", "b9"), T0).corps["erreur"],
            "Rôle Lecteur : accès strictement en lecture seule.");
  EXPECT_EQ(
      muter(etat, connexion(etat, "op"), {{"op_uuid", "d"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}}, T0)
          .corps["erreur"],
      "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
}

// Leases are the managers'; a payment waits "À vérifier" when an Opérateur sent it, and a
// validated one is only cancelled. The shared table (test_regles_enregistrement.cpp) holds the
// cases of the record; these are the refusals by role and operation.
TEST(Collaborateurs, DroitsSurLesBauxEtEncaissements) {
  // The stored payment is already validated; each case below adds a pending copy e2 next to it.
  const json paiement = {{"id", "e1"}, {"bail", "B1"}, {"montant", 150000}, {"mode", "Wave"}, {"etat", "Validé"}};
  struct Cas {
    std::string identifiant;
    std::string type;
    std::string table;
    std::string id;
    json modifs;  // laid over the stored record, for an upsert
    int statut;
    std::string code;  // empty when accepted
  };
  const Cas cas[] = {
      {"lect", "upsert", "baux", "B1", {{"loyer", 1}}, 403, "role_lecture_seule"},
      {"op", "upsert", "baux", "B1", {{"loyer", 1}}, 403, "role_baux_refuse"},
      {"op", "upsert", "baux", "B9", json::object(), 403, "role_baux_refuse"},
      {"op", "delete", "baux", "B1", nullptr, 403, "role_baux_refuse"},
      {"gest", "upsert", "baux", "B1", {{"loyer", 1}}, 200, ""},
      {"proprio", "delete", "baux", "B1", nullptr, 200, ""},
      {"op", "upsert", "encaissements", "e9", {{"id", "e9"}, {"etat", "Validé"}}, 200, ""},
      {"op", "upsert", "encaissements", "e2", {{"id", "e2"}, {"montant", 1}}, 200, ""},
      {"op", "upsert", "encaissements", "e1", {{"montant", 1}}, 403, "encaissement_verrouille"},
      {"op", "delete", "encaissements", "e2", nullptr, 403, "role_suppression_refusee"},
      {"gest", "delete", "encaissements", "e2", nullptr, 200, ""},
      {"gest", "delete", "encaissements", "e1", nullptr, 409, "encaissement_valide"},
      {"gest", "upsert", "encaissements", "e1", {{"etat", "Annulé"}}, 409, "encaissement_valide"},
      {"gest", "upsert", "encaissements", "e1", {{"etat", "Annulé"}, {"motif_annulation", "Doublon"}}, 200, ""},
      {"gest",
       "upsert",
       "encaissements",
       "e1",
       {{"etat", "Annulé"}, {"motif_annulation", "x"}, {"mode", "Espèces"}},
       409,
       "encaissement_valide"},
  };
  for (const auto& c : cas) {
    auto etat = etat_initial();
    // Only baux and encaissements may be written in this test; biens is not among them.
    etat.tables_autorisees = {"baux", "encaissements"};
    etat.tables["baux"] = json::array({{{"id", "B1"}, {"loyer", 250000}, {"version_enregistrement", 1}}});
    auto a_verifier = paiement;
    a_verifier["id"] = "e2";
    a_verifier["etat"] = "À vérifier";
    etat.tables["encaissements"] = json::array({paiement, a_verifier});
    // Kept so that each refusal can be shown to leave every table exactly as it was.
    const auto avant = etat.tables;
    const auto jeton = connexion(etat, c.identifiant);
    json corps = {{"op_uuid", "op"}, {"type", c.type}, {"table", c.table}};
    if (c.type == "delete") {
      corps["id"] = c.id;
    } else {
      // Upserts start from the stored record (e2 from the pending copy, other payment ids from the
      // validated one), so each row changes only the fields it lists.
      json record = c.table == "baux" ? etat.tables["baux"][0] : (c.id == "e2" ? a_verifier : paiement);
      record.update(c.modifs);
      // Set after the merge so that B9 and e9 become new records even though they start from a
      // copy of B1 or e1.
      record["id"] = c.id;
      corps["record"] = record;
    }
    const auto r = muter(etat, jeton, corps, T0);
    const auto trace = c.identifiant + " " + c.type + " " + c.table + ":" + c.id;
    EXPECT_EQ(r.code, c.statut) << trace << " " << r.corps.dump();
    if (c.code.empty()) {
      EXPECT_EQ(etat.file_modifications.size(), 1U) << trace;
      if (c.type == "upsert" && c.table == "encaissements") {
        // An Opérateur's payment waits to be checked, whatever state was sent.
        EXPECT_EQ(r.corps["record"]["etat"], c.identifiant == "op" ? "À vérifier" : c.modifs.value("etat", "Validé"))
            << trace;
      }
    } else {
      EXPECT_EQ(r.corps["code"], c.code) << trace;
      // The message must be a real sentence and not just the code.
      EXPECT_TRUE(r.corps["erreur"].get<std::string>().size() > 10) << trace;
      EXPECT_EQ(etat.tables, avant) << trace;
      EXPECT_TRUE(etat.file_modifications.empty()) << trace;
    }
  }
}

TEST(Collaborateurs, RefusDeMutation) {
  auto etat = etat_initial();
  const auto jeton = connexion(etat, "gest");
  // Malformed bodies get 400 with their message; comptes and journal are not writable, and a
  // numeric record id counts as missing.
  const std::pair<json, std::string> cas[] = {
      {json::object(), "Paramètres de mutation incomplets (table/op_uuid)."},
      {{{"op_uuid", "x"}, {"type", "upsert"}, {"table", "comptes"}, {"record", {{"id", "c-prop"}}}},
       "Table inconnue sur l'appareil maître."},
      {{{"op_uuid", "x"}, {"type", "upsert"}, {"table", "journal"}, {"record", {{"id", "j"}}}},
       "Table inconnue sur l'appareil maître."},
      {{{"op_uuid", "x"}, {"type", "upsert"}, {"table", "biens"}}, "Enregistrement manquant."},
      {{{"op_uuid", "x"}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", 5}}}},
       "Identifiant d'enregistrement manquant."},
      {{{"op_uuid", "x"}, {"type", "delete"}, {"table", "biens"}}, "Identifiant à supprimer manquant."},
      {{{"op_uuid", "x"}, {"type", "autre"}, {"table", "biens"}}, "Type de mutation inconnu."},
  };
  const auto avant = etat.tables;
  for (const auto& [corps, message] : cas) {
    const auto r = muter(etat, jeton, corps, T0);
    EXPECT_EQ(r.code, 400) << corps.dump();
    EXPECT_EQ(r.corps["erreur"], message) << corps.dump();
  }
  // Refused bodies are not recorded in applied_op_uuids either, so a corrected retry can reuse the
  // same op_uuid.
  EXPECT_EQ(etat.tables, avant);
  EXPECT_TRUE(etat.file_modifications.empty());
  EXPECT_TRUE(etat.applied_op_uuids.empty());
}

TEST(Collaborateurs, TombstoneRetireeParUnUpsert) {
  auto etat = etat_initial();
  const auto jeton = connexion(etat, "gest");
  ASSERT_EQ(muter(etat, jeton, {{"op_uuid", "d1"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}}, T0).code,
            200);
  EXPECT_TRUE(etat.tables["biens"].empty());
  ASSERT_EQ(etat.tombstones.size(), 1U);
  // The tombstone records the table, id, time of deletion and user, and the queued change records
  // the user as well.
  EXPECT_EQ(
      etat.tombstones[0],
      json({{"table", "biens"}, {"id", "b1"}, {"deleted_at", "2025-12-13T00:00:00.000Z"}, {"deleted_by", "gest"}}));
  EXPECT_EQ(json(etat.file_modifications.back()),
            json({{"op_uuid", "d1"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}, {"utilisateur", "gest"}}));
  ASSERT_EQ(muter(etat, jeton, upsert("u1", "b1"), T0).code, 200);
  // Writing the id again removes its tombstone, so the record is not deleted once more elsewhere.
  EXPECT_TRUE(etat.tombstones.empty());
  EXPECT_EQ(etat.tables["biens"].size(), 1U);
}

// The list of applied ops is capped: after MAX + 5 distinct ops the five oldest, op-0 to op-4,
// have been dropped, so op-5 is at the front.
TEST(Collaborateurs, OperationsAppliqueesGardeesAMille) {
  auto etat = etat_initial();
  const auto jeton = connexion(etat, "gest");
  for (std::size_t i = 0; i < OPERATIONS_APPLIQUEES_MAX + 5; ++i) {
    ASSERT_EQ(muter(etat, jeton, upsert("op-" + std::to_string(i), "b2"), T0).code, 200);
  }
  EXPECT_EQ(etat.applied_op_uuids.size(), OPERATIONS_APPLIQUEES_MAX);
  EXPECT_EQ(etat.applied_op_uuids.front(), "op-5");
}

TEST(Collaborateurs, VerificationDeSession) {
  auto etat = etat_initial();
  EXPECT_EQ(lire_snapshot(etat, "", T0).corps["erreur"], "Jeton de session manquant.");
  EXPECT_EQ(lire_snapshot(etat, "inconnu", T0).corps["erreur"], "Session inconnue ou expirée.");

  const auto jeton = connexion(etat, "gest");
  // Exactly 5 minutes idle still passes and renews the activity.
  auto r = lire_snapshot(etat, jeton, T0 + INACTIVITE_SESSION_MS);
  ASSERT_EQ(r.code, 200);
  // The snapshot comes back as ready-made text in r.texte, not in corps, so it is parsed here.
  ASSERT_TRUE(r.texte.has_value());
  const auto lu = json::parse(*r.texte);
  EXPECT_EQ(lu["ok"], true);
  // Hashes are blanked in the account copy the snapshot returns.
  EXPECT_EQ(lu["compte"]["pin_hash_hex"], "");
  EXPECT_EQ(lu["compte"]["identifiant"], "gest");
  EXPECT_EQ(lu["tables"]["biens"].size(), 1U);
  EXPECT_EQ(lu["revision"], etat.revision);
  EXPECT_TRUE(lu.contains("structure") && lu.contains("tombstones"));
  // The read at T0 + INACTIVITE_SESSION_MS renewed activity, so this read lies just over one idle
  // period after it.
  r = lire_snapshot(etat, jeton, T0 + 2 * INACTIVITE_SESSION_MS + 1);
  EXPECT_EQ(r.code, 401);
  EXPECT_EQ(r.corps["erreur"], "Session expirée après 5 minutes d'inactivité.");
  // Once the expiry has been reported, the next read of that token gets the revoked message, so
  // the session is ended and not just refused.
  EXPECT_EQ(lire_snapshot(etat, jeton, T0 + 2 * INACTIVITE_SESSION_MS + 2).corps["erreur"],
            "Session révoquée par le Propriétaire.");

  const auto jour = connexion(etat, "op");
  // Last activity is moved to the same instant, so idleness cannot explain the refusal; only the
  // maximum duration can.
  etat.sessions.back().derniere_activite_ms = T0 + DUREE_SESSION_MS + 1;
  EXPECT_EQ(lire_snapshot(etat, jour, T0 + DUREE_SESSION_MS + 1).corps["erreur"],
            "Session expirée (durée maximale de 24 heures atteinte).");

  const auto revoque = connexion(etat, "lect");
  // Deactivating lect after its login is caught on the next read, which also marks its session
  // revoked.
  etat.comptes[3]["actif"] = false;
  EXPECT_EQ(
      lire_snapshot(etat, revoque, T0).corps,
      json({{"ok", false}, {"code", "compte_revoque"}, {"erreur", "Ce compte a été révoqué par le Propriétaire."}}));
  EXPECT_TRUE(etat.sessions.back().revoquee);

  const auto perdu = connexion(etat, "proprio");
  // Removing c-prop after its login leaves the session pointing at an account that no longer
  // exists.
  etat.comptes.erase(0);
  EXPECT_EQ(lire_snapshot(etat, perdu, T0).corps,
            json({{"ok", false}, {"code", "compte_introuvable"}, {"erreur", "Compte collaborateur introuvable."}}));

  const auto parti = connexion(etat, "op");
  EXPECT_EQ(deconnecter(etat, parti).code, 200);
  EXPECT_EQ(lire_snapshot(etat, parti, T0).corps["erreur"], "Session révoquée par le Propriétaire.");
}

TEST(Collaborateurs, Invitations) {
  auto etat = etat_initial();
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, {{"code", "000000"}}), T0).corps["erreur"],
            "Code d'invitation introuvable sur l'appareil maître.");
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, {{"code", "111111"}}), T0).corps["erreur"],
            "Cette invitation a été annulée.");
  // Unknown and cancelled codes change no invitation; an expired one is switched to "expiree" and
  // flagged for saving.
  EXPECT_FALSE(etat.invitations_modifiees);
  auto r = rejoindre(etat, test::demande_rejoindre(etat, {{"code", "654321"}}), T0);
  EXPECT_EQ(r.corps["erreur"], "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  EXPECT_EQ(etat.invitations[1]["statut"], "expiree");
  EXPECT_TRUE(etat.invitations_modifiees);

  r = rejoindre(etat, test::demande_rejoindre(etat, {{"code", " 123456 "}, {"device_label", "x"}}),
                T0 + 900000);  // the exact expiry still passes
  ASSERT_EQ(r.code, 200) << r.corps.dump();
  EXPECT_EQ(r.corps, json({{"ok", true},
                           {"identifiant", "neuf"},
                           {"nom_complet", "Nom neuf"},
                           {"role", "operateur"},
                           {"premier_acces", true},
                           {"a_mot_de_passe", true}}));
  // Reserved, not consumed: the invitation is only spent by the first-access login.
  EXPECT_EQ(etat.invitations[0]["statut"], "reservee");
  // The device and its key are kept in the state file; the answer is sealed with that key.
  EXPECT_TRUE(r.sauvegarder);
  EXPECT_EQ(etat.appareils.size(), 1U);
  EXPECT_FALSE(r.cle_reponse.empty());
  // Joining registers the device but opens no session.
  EXPECT_TRUE(etat.sessions.empty());

  // First access: the three new values are required, then replace the old ones.
  json identifiants = {{"identifiant", "NEUF"},
                       {"pin_hash_hex", "pin-c-neuf"},
                       {"mot_de_passe_hash_hex", "mdp-c-neuf"},
                       {"code_invite", "123456"}};
  // Cleared so the test can show that the refused login below does not set it.
  etat.comptes_modifies = false;
  const auto avant = etat.comptes;
  // The old hashes are correct, but a first access without the new values is refused with 400 and
  // changes nothing.
  r = connecter(etat, test::connexion_scellee(etat, identifiants, T0), T0);
  EXPECT_EQ(r.code, 400);
  EXPECT_EQ(r.corps["erreur"],
            "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau "
            "PIN à 6 chiffres.");
  EXPECT_EQ(etat.comptes, avant);
  EXPECT_FALSE(etat.comptes_modifies);
  EXPECT_EQ(etat.invitations[0]["statut"], "reservee");

  identifiants["nouveau_sel_hex"] = "sel2";
  identifiants["nouveau_pin_hash_hex"] = "pin2";
  identifiants["nouveau_mdp_hash_hex"] = "mdp2";
  r = connecter(etat, test::connexion_scellee(etat, identifiants, T0), T0);
  ASSERT_EQ(r.code, 200) << r.corps.dump();
  EXPECT_EQ(r.corps["compte"]["premier_acces"], false);
  // The salt is blanked in the returned account, as the hashes are in snapshots.
  EXPECT_EQ(r.corps["compte"]["sel_hex"], "");
  EXPECT_EQ(etat.comptes[4]["pin_hash_hex"], "pin2");
  EXPECT_TRUE(etat.comptes_modifies);
  EXPECT_EQ(etat.invitations[0]["statut"], "consommee");
  EXPECT_TRUE(r.sauvegarder);
  // A consumed invitation cannot be used to join again, and the old hashes no longer log in
  // because they were replaced.
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, {{"code", "123456"}}), T0).corps["erreur"],
            "Cette invitation a déjà été utilisée.");
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, identifiants, T0), T0).corps["erreur"],
            "Code PIN ou mot de passe incorrect.");
}

TEST(Collaborateurs, ConnexionEtSession) {
  auto etat = etat_initial();
  // 79 + 2 + 19 = 100 characters but 102 bytes, since é takes two bytes in UTF-8; the stored label
  // is cut to 80 characters without splitting an é.
  const std::string libelle = std::string(79, 'a') + "éé" + std::string(19, 'b');  // 100 characters
  auto r = connecter(
      etat,
      test::connexion_scellee(
          etat, {{"identifiant", " Proprio "}, {"pin_hash_hex", "pin-c-prop"}, {"device_label", libelle}}, T0),
      T0);
  ASSERT_EQ(r.code, 200) << r.corps.dump();
  EXPECT_EQ(r.corps["token"].get<std::string>().size(), 64U);
  const auto& session = etat.sessions.back();
  EXPECT_EQ(session.device_label, std::string(79, 'a') + "é");
  EXPECT_EQ(json(session)["expire_le_ms"], T0 + DUREE_SESSION_MS);
  EXPECT_EQ(json(session)["role"], "proprietaire");
  EXPECT_EQ(json(session)["identifiant"], "Proprio");

  // A wrong PIN and a wrong password get the same answer: the PIN cannot be guessed on its own.
  const json echecs[] = {{{"identifiant", "gest"}, {"pin_hash_hex", "pin-c-gest"}, {"device_label", 5}},
                         {{"identifiant", "gest"}, {"pin_hash_hex", ""}, {"mot_de_passe_hash_hex", "mdp-c-gest"}},
                         {{"identifiant", "gest"}, {"pin_hash_hex", "faux"}, {"mot_de_passe_hash_hex", "mdp-c-gest"}},
                         {{"identifiant", "gest"}, {"pin_hash_hex", "faux"}, {"mot_de_passe_hash_hex", "faux"}}};
  for (const auto& corps : echecs) {
    r = connecter(etat, test::connexion_scellee(etat, corps, T0), T0);
    EXPECT_EQ(r.code, 401) << corps.dump();
    EXPECT_EQ(
        r.corps,
        json({{"ok", false}, {"code", "identifiants_incorrects"}, {"erreur", "Code PIN ou mot de passe incorrect."}}))
        << corps.dump();
  }
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, json::object(), T0), T0, "127.0.0.9").corps["erreur"],
            "Identifiant introuvable sur l'appareil maître.");
  // comptes[1] is gest.
  etat.comptes[1]["actif"] = false;
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, {{"identifiant", "gest"}}, T0), T0).corps["erreur"],
            "Ce compte collaborateur a été révoqué par le Propriétaire.");
  // op's role field is removed, and the session still gets operateur; with no label sent it gets
  // the default device label.
  etat.comptes[2].erase("role");
  connexion(etat, "op");
  EXPECT_EQ(json(etat.sessions.back())["role"], "operateur");
  EXPECT_EQ(json(etat.sessions.back())["device_label"], "Appareil collaborateur");
}

TEST(Collaborateurs, ConnexionsFreineesParCompte) {
  auto etat = etat_initial();
  const json faux = {{"identifiant", "gest"}, {"pin_hash_hex", "mauvais"}};
  const json juste = {{"identifiant", "gest"}, {"pin_hash_hex", "pin-c-gest"}, {"mot_de_passe_hash_hex", "mdp-c-gest"}};
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, faux, T0), T0).code, 401);
  }
  // After five failures the account is blocked: one second in, 29 s remain, and the two further
  // failures below show 60 s and then 120 s.
  auto r = connecter(etat, test::connexion_scellee(etat, juste, T0 + 1000), T0 + 1000);
  EXPECT_EQ(r.code, 403);
  EXPECT_EQ(r.corps["erreur"], "Trop de tentatives de connexion : réessayez dans 29 s.");
  // Other accounts are not affected (from another device: the failing one waits for all accounts).
  EXPECT_EQ(
      connecter(etat, test::connexion_scellee(etat, {{"identifiant", "proprio"}, {"pin_hash_hex", "pin-c-prop"}}, T0),
                T0, "192.168.1.20")
          .code,
      200);
  // The same default address that failed is held back for every account, proprio included.
  EXPECT_EQ(
      connecter(etat,
                test::connexion_scellee(etat, {{"identifiant", "proprio"}, {"pin_hash_hex", "pin-c-prop"}}, T0 + 1000),
                T0 + 1000)
          .code,
      403);
  // Each further failure doubles the wait.
  auto t = T0 + BLOCAGE_INITIAL_MS;
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, faux, t), t).code, 401);
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, juste, t), t).corps["erreur"],
            "Trop de tentatives de connexion : réessayez dans 60 s.");
  t += 2 * BLOCAGE_INITIAL_MS;
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, faux, t), t).code, 401);
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, juste, t + 1), t + 1).corps["erreur"],
            "Trop de tentatives de connexion : réessayez dans 120 s.");

  // 1000 guesses in a row within an hour: only a handful are even looked at.
  int evaluees = 0;
  auto etat2 = etat_initial();
  for (int i = 0; i < 1000; ++i) {
    // Attempts are 3600 ms apart, so the thousand of them span one hour.
    const auto instant = T0 + static_cast<std::int64_t>(i) * 3600;
    if (connecter(etat2, test::connexion_scellee(etat2, faux, instant), instant).code == 401) ++evaluees;
  }
  EXPECT_LE(evaluees, 100);
  // Still blocked at the end of the hour, but allowed BLOCAGE_MAX_MS later: the wait is capped.
  EXPECT_EQ(connecter(etat2, test::connexion_scellee(etat2, juste, T0 + 3600000), T0 + 3600000).code, 403);
  EXPECT_EQ(connecter(etat2, test::connexion_scellee(etat2, juste, T0 + 3600000 + BLOCAGE_MAX_MS),
                      T0 + 3600000 + BLOCAGE_MAX_MS)
                .code,
            200);
  // Success resets the count: the next failure is again one of five.
  EXPECT_EQ(connecter(etat2, test::connexion_scellee(etat2, faux, T0 + 3600000 + BLOCAGE_MAX_MS),
                      T0 + 3600000 + BLOCAGE_MAX_MS)
                .code,
            401);
  EXPECT_EQ(connecter(etat2, test::connexion_scellee(etat2, juste, T0 + 3600000 + BLOCAGE_MAX_MS),
                      T0 + 3600000 + BLOCAGE_MAX_MS)
                .code,
            200);
}

// A stranger who fails once each time the account's wait is over cannot keep its real user out:
// the account waits only the initial delay, while the stranger's own address waits longer and
// longer, and the real user's device gets through once that first delay is over.
TEST(Collaborateurs, UnEtrangerNeBloquePasLeVraiUtilisateur) {
  auto etat = etat_initial();
  const json faux = {{"identifiant", "proprio"}, {"pin_hash_hex", "000000"}};
  const json juste = {{"identifiant", "proprio"}, {"pin_hash_hex", "pin-c-prop"}};
  const std::string etranger = "192.168.1.66";
  const std::string proprietaire = "192.168.1.10";
  for (int i = 0; i < ECHECS_AVANT_BLOCAGE; ++i) {
    EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, faux, T0), T0, etranger).code, 401);
  }
  // The first block also applies to other addresses, the owner's included.
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, juste, T0 + 1000), T0 + 1000, proprietaire).code,
            403);  // the first delay applies to all

  // For two hours the stranger tries again as soon as anything lets it; the owner tries once a
  // second after each of the stranger's attempts.
  auto t = T0;
  int essais_etranger = 0;
  int entrees_proprietaire = 0;
  // The stranger tries every second for two hours; only attempts answered 401 were actually
  // evaluated.
  for (; t < T0 + 7200000; t += 1000) {
    const auto r = connecter(etat, test::connexion_scellee(etat, faux, t), t, etranger);
    if (r.code == 401) {
      ++essais_etranger;
      const auto apres = t + BLOCAGE_INITIAL_MS;
      // The owner tries BLOCAGE_INITIAL_MS after each evaluated failure and must succeed every
      // time, so the account's own wait never grows.
      if (connecter(etat, test::connexion_scellee(etat, juste, apres), apres, proprietaire).code == 200) {
        ++entrees_proprietaire;
      }
    }
  }
  // The stranger's address waits longer after each failure, so at most 20 of its 7200 tries are
  // evaluated.
  EXPECT_LE(essais_etranger, 20);
  EXPECT_EQ(entrees_proprietaire, essais_etranger);
  // The owner's own device never waited longer than the initial delay.
  EXPECT_EQ(connecter(etat, test::connexion_scellee(etat, juste, t), t, proprietaire).code, 200);
}

// One address guessing codes for a minute: only a handful are looked at, and a held-back attempt
// changes nothing (an expired code is not even marked expired).
TEST(Collaborateurs, MilleCodesDevinesEnUneMinute) {
  auto etat = etat_initial();
  const std::string adresse = "192.168.1.66";
  int evaluees = 0;
  for (int i = 0; i < 1000; ++i) {
    // Codes 200000 to 200999 are tried 60 ms apart, so all of them fall within one minute.
    const auto code = std::to_string(200000 + i);
    const auto r = rejoindre(etat, test::demande_rejoindre(etat, {{"code", code}}),
                             T0 + static_cast<std::int64_t>(i) * 60, adresse);
    // Counts every attempt not refused as throttled.
    if (r.corps.value("code", "") != "trop_de_tentatives") ++evaluees;
  }
  EXPECT_LE(evaluees, 10);
  // The real expired code, tried while the address is held back, gets 403 and stays "active", so a
  // held-back attempt never reaches the lookup.
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, {{"code", "654321"}}), T0 + 60000, adresse).code, 403);
  EXPECT_EQ(etat.invitations[1]["statut"], "active");
  EXPECT_FALSE(etat.invitations_modifiees);
  // Another device on the network still joins with its own code.
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, {{"code", "123456"}}), T0 + 60000, "192.168.1.20").code, 200);
}

TEST(Collaborateurs, InfoEtCorpsMalformes) {
  auto etat = etat_initial();
  // A fresh state reports revision 0 and the default name, because no structure is set.
  EXPECT_EQ(info(etat).corps, json({{"mode_principal", true},
                                    {"app_nom", "KORVEL"},
                                    {"app_version", "1.2.0"},
                                    {"structure_nom", "Mon Entreprise"},
                                    {"revision", 0}}));
  // The name is taken from nomOrganisme once a structure is set.
  etat.structure = {{"nomOrganisme", "Agence du Plateau"}};
  EXPECT_EQ(info(etat).corps["structure_nom"], "Agence du Plateau");
  const auto avant = etat.invitations;
  // A join body with no code gets 404 and no invitation changes.
  EXPECT_EQ(rejoindre(etat, test::demande_rejoindre(etat, json::object()), T0).code, 404);
  EXPECT_EQ(etat.invitations, avant);
}

}  // namespace
}  // namespace korvel::lan
