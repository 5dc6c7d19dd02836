/*
 * Exercises `RuntimeLan`, which holds the shared state. The principal feeds it whole or partial
 * snapshots, collaborators change it through `traiter_api` calls such as `muter`, `connecter`,
 * `rejoindre` and `lire_snapshot`, and `tirer` hands queued changes and updated lists back to the
 * principal. Most tests publish `snapshot_base`, log "awa" in, and then check how pending
 * collaborator changes survive later snapshots until they are pulled. Other tests cover the
 * on-disk state file (its location, its permissions, tokens kept only as digests, tolerant
 * reading) and the tracking of written and removed records that lets a phone refresh only what
 * changed since a revision.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "lan/fiches_suivies.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/noms_communs.hpp"
#include "lan/runtime_lan.hpp"
#include "outils_test.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

// Fixed start of the test clock, in milliseconds.
constexpr std::int64_t T0 = 1765584000000;

// One active manager account, whose hashes "p" and "m" are the ones `connexion` sends, and a
// "biens" table holding only b1 next to an empty "clients" table.
json snapshot_base() {
  return {{"app_nom", "KORVEL Agence Immobilière Pro"},
          {"app_version", "1.0.1"},
          {"identifiant_paquet", "com.korvel.agence_immobiliere"},
          {"structure", {{"nomOrganisme", "Agence"}}},
          {"comptes", json::array({{{"id", "c1"},
                                    {"identifiant", "awa"},
                                    {"role", "gestionnaire"},
                                    {"actif", true},
                                    {"pin_hash_hex", "p"},
                                    {"mot_de_passe_hash_hex", "m"}}})},
          {"invitations", json::array()},
          {"tables", {{"biens", json::array({{{"id", "b1"}, {"v", 1}}})}, {"clients", json::array()}}},
          {"tombstones", json::array()}};
}

class Runtime : public ::testing::Test {
 protected:
  // The runtime's clock reads `maintenant_`, so time is under the test's control. `dossier_` is
  // declared before `runtime_`, so it is built first and destroyed last.
  Runtime() : runtime_(OptionsRuntime{[this] { return maintenant_.load(); }, {}, "127.0.0.1"}) {}

  // Runs an API operation against the live state at the runtime's current time.
  ReponseHttp api(const std::function<ReponseApi(EtatPartage&, std::int64_t)>& operation) {
    return runtime_.traiter_api(operation);
  }
  std::string connexion() {
    // Sealed login for "awa" with the snapshot's hashes. It yields an empty token when the reply
    // has none.
    const auto r = api([](EtatPartage& e, std::int64_t t) {
      return connecter(e,
                       test::connexion_scellee(
                           e, {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}}, t),
                       t);
    });
    return json::parse(r.corps).value("token", "");
  }

  test::DossierDonnees dossier_;
  std::atomic<std::int64_t> maintenant_{T0};
  RuntimeLan runtime_;
};

TEST_F(Runtime, EtatInitialAvantToutDemarrage) {
  const auto statut = json(runtime_.statut());
  // Before any snapshot the runtime is inactive on port 47820 at revision 0, with nothing to pull.
  EXPECT_EQ(statut, json({{"actif", false},
                          {"ip", "127.0.0.1"},
                          {"port", 47820},
                          {"url_base", ""},
                          {"sessions", json::array()},
                          {"revision", 0},
                          {"publication", ""}}));
  EXPECT_EQ(json(runtime_.tirer()), json({{"mutations", json::array()},
                                          {"comptes_maj", nullptr},
                                          {"invitations_maj", nullptr},
                                          {"sessions", json::array()},
                                          {"revision", 0}}));
  // Revoking an unknown token leaves the revision alone.
  runtime_.revoquer("inconnu");
  EXPECT_EQ(runtime_.statut().revision, 0U);
}

TEST_F(Runtime, SnapshotAppliqueAvecLaFileRejouee) {
  // The first snapshot moves the revision from 0 to 1.
  ASSERT_EQ(runtime_.maj_snapshot(snapshot_base().dump()).valeur(), 1U);
  const auto jeton = connexion();
  const auto accepte = api([&](EtatPartage& e, std::int64_t t) {
    // Upsert b2 (revision 2), then delete b1 (revision 3).
    return muter(e, jeton, {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", "b2"}}}}, t);
  });
  ASSERT_EQ(accepte.code, 200) << accepte.corps;
  (void)api([&](EtatPartage& e, std::int64_t t) {
    return muter(e, jeton, {{"op_uuid", "o2"}, {"type", "delete"}, {"table", "biens"}, {"id", "b1"}}, t);
  });
  // A snapshot published before the principal pulled still shows the collaborator's changes.
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  // The republished snapshot still contains b1, but the queued changes are replayed over it: only
  // b2 remains, and the snapshot itself makes revision 4.
  auto etat = runtime_.copie_etat();
  ASSERT_EQ(etat.tables["biens"].size(), 1U);
  EXPECT_EQ(etat.tables["biens"][0]["id"], "b2");
  EXPECT_EQ(etat.revision, 4U);

  const auto tirees = runtime_.tirer();
  // Both changes come back in the order they were accepted, together with the login's session. A
  // second pull is empty, and an unchanged account list is null rather than an array.
  ASSERT_EQ(tirees.mutations.size(), 2U);
  EXPECT_EQ(tirees.mutations[0].op_uuid, "o1");
  EXPECT_EQ(tirees.sessions.size(), 1U);
  const auto seconde = json(runtime_.tirer());
  EXPECT_EQ(seconde["mutations"], json::array());
  EXPECT_EQ(seconde["comptes_maj"], nullptr);

  // Once pulled and republished without b2, the server follows the principal again.
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  // After the pull nothing is replayed, so b1 is back.
  EXPECT_EQ(runtime_.copie_etat().tables["biens"][0]["id"], "b1");
}

// A phone's refresh from the revision it holds: only what was written or removed after it.
json rafraichir(RuntimeLan& runtime, const std::string& jeton, std::optional<std::uint64_t> depuis) {
  // With no revision, `lire_snapshot` returns the whole snapshot; with one, only what changed
  // after it.
  const auto r =
      runtime.traiter_api([&](EtatPartage& e, std::int64_t t) { return lire_snapshot(e, jeton, t, {}, depuis); });
  return json::parse(r.corps);
}

std::vector<std::string> ids(const json& fiches) {
  std::vector<std::string> resultat;
  // A record without an id counts as "". The result is sorted so that order does not matter.
  for (const auto& f : fiches) resultat.push_back(f.value("id", ""));
  std::sort(resultat.begin(), resultat.end());
  return resultat;
}

TEST_F(Runtime, PublicationPartielleSurLaDerniereSeulement) {
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  // Identifies the publication that a partial update must be built on.
  const auto premiere = runtime_.publication();
  ASSERT_FALSE(premiere.empty());
  const auto jeton = connexion();
  // A collaborator's change not pulled yet, on a record the principal also rewrites.
  ASSERT_EQ(api([&](EtatPartage& e, std::int64_t t) {
              return muter(
                  e, jeton,
                  {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", "b1"}, {"v", 9}}}}, t);
            }).code,
            200);
  // The revision after o1, which is where the phone's full refresh just below leaves it.
  const auto avant = runtime_.statut().revision;
  (void)rafraichir(runtime_, jeton, std::nullopt);  // the phone takes the tables of `avant`
  auto changements = snapshot_base();
  changements.erase("tables");
  changements["structure"] = {{"nomOrganisme", "Agence du Plateau"}};
  // Rewrites b1, adds b3 and k1, and reports the removal of a client id that does not exist.
  changements["tables"] = {{"biens", json::array({{{"id", "b1"}, {"v", 2}}, {{"id", "b3"}, {"v", 1}}})},
                           {"clients", json::array({{{"id", "k1"}}})}};
  changements["supprimes"] = {{"clients", json::array({"absent"})}};

  // Built on anything but the last publication, nothing is applied.
  for (const auto& base : std::vector<std::string>{"", "inconnue", premiere + "x"}) {
    // An empty, unknown or altered base is refused, and a body that is not an object is refused
    // too. The revision check that follows shows that none of these attempts changed anything.
    EXPECT_FALSE(runtime_.maj_partielle_snapshot(base, changements.dump()).ok()) << base;
  }
  EXPECT_FALSE(runtime_.maj_partielle_snapshot(premiere, "[1]").ok());
  EXPECT_EQ(runtime_.statut().revision, avant);

  const auto revision = runtime_.maj_partielle_snapshot(premiere, changements.dump());
  ASSERT_TRUE(revision.ok()) << revision.erreur();
  // Accepted, the update costs one revision and produces a new publication id.
  EXPECT_EQ(revision.valeur(), avant + 1);
  EXPECT_NE(runtime_.publication(), premiere);
  auto etat = runtime_.copie_etat();
  EXPECT_EQ(etat.structure["nomOrganisme"], "Agence du Plateau");
  EXPECT_EQ(ids(etat.tables["biens"]), (std::vector<std::string>{"b1", "b3"}));
  // b1 keeps v 9 from the pending o1 rather than the principal's v 2.
  EXPECT_EQ(etat.tables["biens"][0]["v"], 9) << "the pending change stays over the principal's record";
  EXPECT_EQ(ids(etat.tables["clients"]), std::vector<std::string>{"k1"});
  // The same base a second time is stale.
  EXPECT_FALSE(runtime_.maj_partielle_snapshot(premiere, changements.dump()).ok());

  // A phone at `avant` gets the three written records and the removal; one at the first
  // revision, older than the whole snapshot that replaced the stores, gets everything again.
  ASSERT_EQ(api([&](EtatPartage& e, std::int64_t t) {
              // Deleting b3 takes revision avant + 2.
              return muter(e, jeton, {{"op_uuid", "o2"}, {"type", "delete"}, {"table", "biens"}, {"id", "b3"}}, t);
            }).code,
            200);
  const auto depuis_avant = rafraichir(runtime_, jeton, avant);
  EXPECT_EQ(depuis_avant["depuis"], avant);
  // Since `avant`: b1 and k1 were written. b3 was written and then removed, so it appears only
  // among the removals, next to the unknown client id.
  EXPECT_EQ(ids(depuis_avant["tables"]["biens"]), std::vector<std::string>{"b1"});
  EXPECT_EQ(ids(depuis_avant["tables"]["clients"]), std::vector<std::string>{"k1"});
  EXPECT_EQ(depuis_avant["supprimes"], json({{"biens", {"b3"}}, {"clients", {"absent"}}}));
  const auto depuis_la_fin = rafraichir(runtime_, jeton, runtime_.statut().revision);
  // Asking from the current revision yields an empty list for every table and no removals.
  EXPECT_EQ(depuis_la_fin["tables"], json({{"biens", json::array()}, {"clients", json::array()}}));
  EXPECT_EQ(depuis_la_fin["supprimes"], json::object());
  // No revision, revision 0 and a revision beyond the current one all get the full reply without
  // "depuis" or "supprimes". Its "biens" holds only b1 because b3 is gone.
  for (const std::optional<std::uint64_t> depuis :
       {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0}, std::optional<std::uint64_t>{avant + 99}}) {
    const auto entier = rafraichir(runtime_, jeton, depuis);
    EXPECT_FALSE(entier.contains("depuis"));
    EXPECT_FALSE(entier.contains("supprimes"));
    EXPECT_EQ(ids(entier["tables"]["biens"]), std::vector<std::string>{"b1"});
  }
}

TEST(FichesSuivies, UnTelephoneTropAncienPourLesSuppressionsOublieesRecoitTout) {
  EtatPartage etat;
  etat.revision = 5;
  // Tracking starts at revision 5, so asking from 5 works and asking from 4 does not.
  repartir_suivi(etat);
  ecrire_fiche(etat, "biens", {{"id", "b"}}, 6);
  ASSERT_TRUE(membres_changes_depuis(etat, 5).has_value());
  EXPECT_FALSE(membres_changes_depuis(etat, 4).has_value()) << "older than the whole snapshot";
  // Makes one removal more than the limit, at revisions 7 to 7 + MAX. Only MAX are kept, and the
  // first, at revision 7, is dropped. A phone at 6 would need that removal and gets everything
  // instead, while a phone at 7 still gets all MAX kept removals.
  for (std::uint64_t i = 0; i <= SUPPRESSIONS_SUIVIES_MAX; ++i) retirer_fiche(etat, "biens", std::to_string(i), 7 + i);
  etat.revision = 7 + SUPPRESSIONS_SUIVIES_MAX;
  EXPECT_EQ(etat.suppressions.size(), SUPPRESSIONS_SUIVIES_MAX);
  EXPECT_FALSE(membres_changes_depuis(etat, 6).has_value()) << "the first removal was forgotten";
  const auto recents = membres_changes_depuis(etat, 7);
  ASSERT_TRUE(recents.has_value());
  // The result is a fragment of object members, so it is wrapped in braces to parse.
  EXPECT_EQ(json::parse("{" + *recents + "}")["supprimes"]["biens"].size(), SUPPRESSIONS_SUIVIES_MAX);
}

TEST_F(Runtime, SnapshotInvalideEtComptesRevoques) {
  const auto erreur = runtime_.maj_snapshot("{pas du json");
  ASSERT_FALSE(erreur.ok());
  // Unparsable input is refused with a prefixed message and leaves revision 0.
  EXPECT_TRUE(erreur.erreur().starts_with("Snapshot JSON invalide : ")) << erreur.erreur();
  EXPECT_EQ(runtime_.statut().revision, 0U);

  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  const auto jeton = connexion();
  EXPECT_EQ(runtime_.statut().sessions.size(), 1U);
  auto sans_compte = snapshot_base();
  sans_compte["comptes"][0]["actif"] = false;
  // Deactivating the account in a new snapshot revokes its session. The status lists no sessions,
  // yet the state keeps the session marked as revoked.
  ASSERT_TRUE(runtime_.maj_snapshot(sans_compte.dump()).ok());
  EXPECT_TRUE(runtime_.statut().sessions.empty());
  EXPECT_TRUE(runtime_.copie_etat().sessions[0].revoquee);
  (void)jeton;
}

TEST_F(Runtime, ChangementsDuServeurPreservesJusquAuTirage) {
  auto snapshot = snapshot_base();
  // Account c1 is on first access and has an active invitation, so a login with the code
  // personalises it with new hashes.
  snapshot["comptes"][0]["premier_acces"] = true;
  snapshot["invitations"] = json::array({{{"code", "123456"}, {"statut", "active"}, {"collaborateur_id", "c1"}}});
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  const auto r = api([](EtatPartage& e, std::int64_t t) {
    return connecter(e,
                     test::connexion_scellee(e,
                                             {{"identifiant", "awa"},
                                              {"pin_hash_hex", "p"},
                                              {"mot_de_passe_hash_hex", "m"},
                                              {"code_invite", "123456"},
                                              {"nouveau_sel_hex", "s2"},
                                              {"nouveau_pin_hash_hex", "p2"},
                                              {"nouveau_mdp_hash_hex", "m2"}},
                                             t),
                     t);
  });
  ASSERT_EQ(r.code, 200) << r.corps;
  // The principal's older lists do not overwrite what it has not pulled yet.
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  const auto tirees = json(runtime_.tirer());
  EXPECT_EQ(tirees["comptes_maj"][0]["pin_hash_hex"], "p2");
  EXPECT_EQ(tirees["invitations_maj"][0]["statut"], "consommee");
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  EXPECT_EQ(runtime_.copie_etat().comptes[0]["pin_hash_hex"], "p");
}

// Changes find their record by id through positions kept beside the tables: after deletions,
// additions and a new snapshot in another order, each change still lands on its own record.
TEST_F(Runtime, ChangementsRetrouventLeurEnregistrement) {
  auto snapshot = snapshot_base();
  snapshot["tables"]["biens"] = json::array({{{"id", "b1"}}, {{"id", "b2"}}, {{"id", "b3"}}});
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  const auto jeton = connexion();
  int numero = 0;
  const auto changer = [&](json corps) {
    corps["op_uuid"] = "op-" + std::to_string(++numero);
    corps["table"] = "biens";
    const auto r = api([&](EtatPartage& e, std::int64_t t) { return muter(e, jeton, corps, t); });
    return r.code;
  };
  const auto versions = [&] {
    std::map<std::string, std::int64_t> v;
    const auto biens = runtime_.copie_etat().tables["biens"];
    // A record without a version counts as 1. Building the map also reveals duplicate ids, because
    // a duplicate makes the map smaller than the table.
    for (const auto& r : biens) v[r["id"]] = r.value("version_enregistrement", 1);
    EXPECT_EQ(v.size(), biens.size()) << "un identifiant en double";
    return v;
  };
  // b2 goes 1 → 2; b1 is deleted; b3 with base 1 → 2; b4 is created at 1 and then raised to 2; b1
  // is recreated at 1.
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b2"}}}}), 200);
  EXPECT_EQ(changer({{"type", "delete"}, {"id", "b1"}}), 200);
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b3"}}}, {"base_version", 1}}), 200);
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b4"}}}}), 200);
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b4"}}}}), 200);
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b1"}}}}), 200);
  EXPECT_EQ(versions(), (std::map<std::string, std::int64_t>{{"b1", 1}, {"b2", 2}, {"b3", 2}, {"b4", 2}}));

  (void)runtime_.tirer();
  // After the pull, a snapshot in a new order with b3 at version 5 and b9 replaces the table. Base
  // 4 is then stale (409), and base 5 moves b3 to 6.
  snapshot["tables"]["biens"] = json::array({{{"id", "b3"}, {"version_enregistrement", 5}}, {{"id", "b9"}}});
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b3"}}}, {"base_version", 4}}), 409);
  EXPECT_EQ(changer({{"type", "upsert"}, {"record", {{"id", "b3"}}}, {"base_version", 5}}), 200);
  EXPECT_EQ(versions(), (std::map<std::string, std::int64_t>{{"b3", 6}, {"b9", 1}}));
}

TEST_F(Runtime, FichierEtatEcritEnEntierEtPrive) {
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  const auto jeton = connexion();
  // Waits for the state file to be written before reading it, here and after the revocation.
  runtime_.attendre_fichier_etat();
  // The file lives under the data folder, in a directory named after the snapshot's package id.
  const auto chemin = dossier_.chemin() / "KORVEL" / "com.korvel.agence_immobiliere" / "wifi_state.json";
  ASSERT_TRUE(std::filesystem::exists(chemin));
  struct stat infos {};
  ASSERT_EQ(::stat(chemin.c_str(), &infos), 0);
  // Only the owner may read or write it.
  EXPECT_EQ(infos.st_mode & 0777, 0600U);
  const auto lu = lire_fichier_etat(chemin);
  ASSERT_TRUE(lu.has_value());
  ASSERT_EQ(lu->sessions.size(), 1U);
  // The file keeps the token's digest, never the token itself.
  EXPECT_EQ(lu->sessions[0].token, "");
  EXPECT_EQ(lu->sessions[0].empreinte, empreinte_jeton(jeton));
  std::ifstream flux(chemin);
  const std::string brut((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
  // The raw text is searched as well, so the token cannot appear in any other field either.
  EXPECT_EQ(brut.find(jeton), std::string::npos);
  EXPECT_EQ(lu->revision, 1U);
  runtime_.revoquer(jeton);
  runtime_.attendre_fichier_etat();
  // A revocation rewrites the file.
  EXPECT_TRUE(lire_fichier_etat(chemin)->sessions[0].revoquee);
  // Nothing but the file itself is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chemin.parent_path()), {}), 1);
}

// The owner's revocations and cancellations apply at once, even while a collaborator's change to
// the same lists waits to be pulled; the server's own changes are laid over them record by record.
TEST_F(Runtime, LesListesDuProprietaireSAppliquentToujours) {
  auto snapshot = snapshot_base();
  // c2 is on first access with an invitation of its own. The second invitation is for c1 and is
  // used by an anonymous join.
  snapshot["comptes"].push_back({{"id", "c2"},
                                 {"identifiant", "bio"},
                                 {"role", "operateur"},
                                 {"actif", true},
                                 {"premier_acces", true},
                                 {"pin_hash_hex", "p"},
                                 {"mot_de_passe_hash_hex", "m"}});
  snapshot["invitations"] = json::array({{{"code", "123456"}, {"statut", "active"}, {"collaborateur_id", "c2"}},
                                         {{"code", "654321"}, {"statut", "active"}, {"collaborateur_id", "c1"}}});
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  const auto jeton = connexion();
  // A collaborator's first access personalises c2 and consumes 123456; an anonymous join reserves 654321.
  ASSERT_EQ(api([](EtatPartage& e, std::int64_t t) {
              return connecter(e,
                               test::connexion_scellee(e,
                                                       {{"identifiant", "bio"},
                                                        {"pin_hash_hex", "p"},
                                                        {"mot_de_passe_hash_hex", "m"},
                                                        {"code_invite", "123456"},
                                                        {"nouveau_sel_hex", "s2"},
                                                        {"nouveau_pin_hash_hex", "p2"},
                                                        {"nouveau_mdp_hash_hex", "m2"}},
                                                       t),
                               t);
            }).code,
            200);
  ASSERT_EQ(api([](EtatPartage& e, std::int64_t t) {
              return rejoindre(e, test::demande_rejoindre(e, {{"code", "654321"}}), t);
            }).code,
            200);

  // Meanwhile the owner revokes awa (c1) and cancels 654321, before pulling.
  auto revoque = snapshot;
  revoque["comptes"][0]["actif"] = false;
  revoque["invitations"][1]["statut"] = "annulee";
  ASSERT_TRUE(runtime_.maj_snapshot(revoque.dump()).ok());
  const auto etat = runtime_.copie_etat();
  EXPECT_EQ(etat.comptes[0]["actif"], false);
  // Pending changes are laid over the owner's lists record by record, so c2's new hashes and the
  // consumed code survive, while c1's deactivation and the cancellation win.
  EXPECT_EQ(etat.comptes[1]["pin_hash_hex"], "p2");  // the personalisation is kept
  EXPECT_EQ(etat.comptes[1]["premier_acces"], false);
  EXPECT_EQ(etat.invitations[0]["statut"], "consommee");
  EXPECT_EQ(etat.invitations[1]["statut"], "annulee");  // never un-cancelled
  // awa is out: the session, a new login and the cancelled code all fail.
  EXPECT_EQ(json::parse(api([&](EtatPartage& e, std::int64_t t) { return lire_snapshot(e, jeton, t); }).corps)["code"],
            "session_revoquee");
  EXPECT_EQ(api([](EtatPartage& e, std::int64_t t) {
              return connecter(
                  e,
                  test::connexion_scellee(
                      e, {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}}, t),
                  t);
            }).code,
            403);
  EXPECT_EQ(api([](EtatPartage& e, std::int64_t t) {
              return rejoindre(e, test::demande_rejoindre(e, {{"code", "654321"}}), t);
            }).code,
            400);

  // The pull hands back the merged lists: the owner's revocation and cancellation stay.
  const auto tirees = json(runtime_.tirer());
  EXPECT_EQ(tirees["comptes_maj"][0]["actif"], false);
  EXPECT_EQ(tirees["comptes_maj"][1]["pin_hash_hex"], "p2");
  EXPECT_EQ(tirees["invitations_maj"][1]["statut"], "annulee");

  // A removed account is not revived by a pending personalisation either.
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  (void)api([](EtatPartage& e, std::int64_t t) {
    return connecter(e,
                     test::connexion_scellee(e,
                                             {{"identifiant", "bio"},
                                              {"pin_hash_hex", "p"},
                                              {"mot_de_passe_hash_hex", "m"},
                                              {"nouveau_sel_hex", "s3"},
                                              {"nouveau_pin_hash_hex", "p3"},
                                              {"nouveau_mdp_hash_hex", "m3"}},
                                             t),
                     t);
  });
  auto sans_bio = snapshot;
  sans_bio["comptes"].erase(1);
  // With c2 taken out of the owner's list, the state keeps one account.
  ASSERT_TRUE(runtime_.maj_snapshot(sans_bio.dump()).ok());
  EXPECT_EQ(runtime_.copie_etat().comptes.size(), 1U);
}

// Logouts that end no session, as an anonymous client may send by the thousand, write nothing;
// the revision never goes back below the one the principal's snapshot carries.
TEST_F(Runtime, FichierEtatEcritSeulementQuandUneSessionChange) {
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot_base().dump()).ok());
  const auto jeton = connexion();
  runtime_.attendre_fichier_etat();
  // Counts the writes made so far, including at least the one for the login.
  const auto ecritures = runtime_.ecritures_fichier_etat();
  EXPECT_GE(ecritures, 1U);
  for (int i = 0; i < 200; ++i) {
    // Logging out with an empty or unknown token answers 200 each time and writes nothing;
    // revoking an unknown token writes nothing either.
    const auto r = api([&](EtatPartage& e, std::int64_t) { return deconnecter(e, i % 2 == 0 ? "" : "inconnu"); });
    EXPECT_EQ(r.code, 200);
  }
  runtime_.revoquer("inconnu");
  runtime_.attendre_fichier_etat();
  EXPECT_EQ(runtime_.ecritures_fichier_etat(), ecritures);
  (void)api([&](EtatPartage& e, std::int64_t) { return deconnecter(e, jeton); });
  runtime_.attendre_fichier_etat();
  EXPECT_EQ(runtime_.ecritures_fichier_etat(), ecritures + 1);

  auto snapshot = snapshot_base();
  snapshot["revision"] = 72;
  // A carried revision of 72 gives 73, then a carried 5 gives 74. Both results equal one more than
  // the larger of the current revision and the carried one.
  ASSERT_EQ(runtime_.maj_snapshot(snapshot.dump()).valeur(), 73U);
  snapshot["revision"] = 5;
  ASSERT_EQ(runtime_.maj_snapshot(snapshot.dump()).valeur(), 74U);
}

TEST(FichierEtat, EmplacementSelonLEnvironnement) {
  const auto* donnees = std::getenv("XDG_DATA_HOME");
  const auto* maison = std::getenv("HOME");
  // Saves both variables so they can be restored; a variable that was unset before stays unset.
  const std::string sauvegarde_donnees = donnees ? donnees : "";
  const std::string sauvegarde_maison = maison ? maison : "";
  ::setenv("XDG_DATA_HOME", "/d", 1);
  ::setenv("HOME", "/h", 1);
  // XDG_DATA_HOME comes first. When it is empty, HOME/.local/share is used, and a '/' in the
  // package id becomes '_'. With neither set there is no path.
  EXPECT_EQ(chemin_fichier_etat("com.x")->string(), "/d/KORVEL/com.x/wifi_state.json");
  ::setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(chemin_fichier_etat("a/b")->string(), "/h/.local/share/KORVEL/a_b/wifi_state.json");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(chemin_fichier_etat("com.x").has_value());
  if (donnees) ::setenv("XDG_DATA_HOME", sauvegarde_donnees.c_str(), 1);
  if (maison) ::setenv("HOME", sauvegarde_maison.c_str(), 1);
}

TEST(FichierEtat, FichiersIlliblesIgnores) {
  test::DossierDonnees dossier;
  const auto chemin = dossier.chemin() / "etat.json";
  // A missing file, an empty one, a truncated object, an array or a bare string all read as
  // absent.
  EXPECT_FALSE(lire_fichier_etat(chemin).has_value());
  for (const std::string contenu : {"", "{", "[1,2]", "\"x\""}) {
    std::ofstream(chemin) << contenu;
    EXPECT_FALSE(lire_fichier_etat(chemin).has_value()) << contenu;
  }
  // Bad entries are dropped or given defaults instead of rejecting the file. The non-object
  // session is skipped, a non-boolean "revoquee" reads as false, the number in the op list is
  // dropped, and a negative revision reads as 0.
  std::ofstream(chemin)
      << R"({"sessions":[1,{"token":"t","revoquee":"oui"}],"applied_op_uuids":["a",2],"revision":-4})";
  const auto lu = lire_fichier_etat(chemin);
  ASSERT_TRUE(lu.has_value());
  ASSERT_EQ(lu->sessions.size(), 1U);
  EXPECT_FALSE(lu->sessions[0].revoquee);
  EXPECT_EQ(lu->applied_op_uuids, std::vector<std::string>{"a"});
  EXPECT_EQ(lu->revision, 0U);
}

// The server's whitelist is the tables of the owner's snapshot: the modules, leases and payments
// it publishes. An operator's payment from a phone is taken; the owner's other stores are refused
// with their code.
TEST_F(Runtime, LesTablesDuSnapshotSontLaListeBlanche) {
  auto snapshot = snapshot_base();
  // An operator account, and a snapshot whose tables are the ones to whitelist. "biens" is not
  // among them here.
  snapshot["comptes"][0]["role"] = "operateur";
  snapshot["tables"] = {{"caisse_immo", json::array()},
                        {"baux", json::array({{{"id", "B1"}, {"version_enregistrement", 1}}})},
                        {"encaissements", json::array()}};
  ASSERT_TRUE(runtime_.maj_snapshot(snapshot.dump()).ok());
  const auto jeton = connexion();
  const auto muter_dans = [&](const std::string& table, const std::string& op) {
    return api([&](EtatPartage& e, std::int64_t t) {
      return muter(e, jeton,
                   {{"op_uuid", op},
                    {"type", "upsert"},
                    {"table", table},
                    {"record", {{"id", "E1"}, {"bail", "B1"}, {"montant", 250000}, {"etat", "À vérifier"}}}},
                   t);
    });
  };
  const auto paiement = muter_dans("encaissements", "e1");
  ASSERT_EQ(paiement.code, 200) << paiement.corps;
  // Every name outside the snapshot's tables is refused with 400 and "table_inconnue", including
  // names of the owner's own stores.
  for (const auto* table : {"comptes", "journal", "meta", "parametres", "formation", "biens"}) {
    const auto refus = muter_dans(table, std::string("x-") + table);
    EXPECT_EQ(refus.code, 400) << table;
    EXPECT_EQ(json::parse(refus.corps).value("code", ""), "table_inconnue") << table;
  }
  const auto tirees = runtime_.tirer();
  // Only the payment is queued, attributed to the logged-in account with its amount intact.
  ASSERT_EQ(tirees.mutations.size(), 1U);
  EXPECT_EQ(tirees.mutations[0].table, "encaissements");
  EXPECT_EQ(tirees.mutations[0].utilisateur, "awa");
  EXPECT_EQ(tirees.mutations[0].record.value("montant", 0), 250000);
}

}  // namespace
}  // namespace korvel::lan
