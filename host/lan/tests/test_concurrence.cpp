/*
 * Stress test of RuntimeLan. Four client threads each log in through a test phone and send 40
 * upserts, resending every third one. Meanwhile a principal thread repeatedly pulls mutations,
 * publishes a fresh snapshot and reads the status. Each client keeps the op ids the server
 * accepted, meaning a 200 without an "idempotent" member, together with the revisions returned.
 * After all threads join and a final pull, the test checks the pull counts against those records.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "lan/runtime_lan.hpp"
#include "outils_test.hpp"
#include "telephone_test.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

constexpr int CLIENTS = 4;
constexpr int MUTATIONS_PAR_CLIENT = 40;

// One active manager account carries both hashes the phones log in with, and the "biens" table
// starts empty.
json snapshot() {
  return {{"comptes", json::array({{{"id", "c1"},
                                    {"identifiant", "awa"},
                                    {"role", "gestionnaire"},
                                    {"actif", true},
                                    {"pin_hash_hex", "p"},
                                    {"mot_de_passe_hash_hex", "m"}}})},
          {"tables", {{"biens", json::array()}}}};
}

// Collaborators write while the principal pulls and publishes: every accepted change is drained
// exactly once and revisions only grow.
TEST(Concurrence, ChaqueChangementAccepteEstTireUneFois) {
  test::DossierDonnees dossier;
  RuntimeLan runtime(OptionsRuntime{nullptr, {}, "127.0.0.1"});
  // Starting with port 0 leaves the choice to the runtime; the real port is read from the returned
  // status.
  const auto statut = runtime.demarrer(0, snapshot().dump(), nullptr);
  ASSERT_TRUE(statut.ok()) << statut.erreur();
  const auto port = statut.valeur().port;

  // Each client thread writes only to its own slot, indexed by c, so these vectors are shared
  // without a lock.
  std::vector<std::vector<std::string>> acceptees(CLIENTS);
  std::vector<std::vector<std::uint64_t>> revisions(CLIENTS);
  std::vector<std::thread> clients;
  clients.reserve(static_cast<std::size_t>(CLIENTS));
  for (int c = 0; c < CLIENTS; ++c) {
    clients.emplace_back([&, c] {
      test::Telephone telephone(port);
      telephone.inscrire(runtime, "awa");
      (void)telephone.connecter({{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}});
      for (int i = 0; i < MUTATIONS_PAR_CLIENT; ++i) {
        // Op ids are unique per client and index: client 2, operation 7 gives "c2-7". Record ids
        // cycle through b0 to b4, so all clients keep overwriting the same five records.
        const auto op = "c" + std::to_string(c) + "-" + std::to_string(i);
        const json corps = {
            {"op_uuid", op}, {"type", "upsert"}, {"table", "biens"}, {"record", {{"id", "b" + std::to_string(i % 5)}}}};
        // Every third operation is sent twice, as a phone that lost the first answer would.
        for (int envoi = 0; envoi < (i % 3 == 0 ? 2 : 1); ++envoi) {
          const auto reponse = telephone.requete_session("POST", "/api/wifi/mutate", corps.dump());
          const auto valeur = reponse.json();
          // A resend answered with "idempotent" is not counted, so an op counts once even when
          // sent twice.
          if (reponse.code == 200 && !valeur.contains("idempotent")) {
            acceptees[static_cast<std::size_t>(c)].push_back(op);
            revisions[static_cast<std::size_t>(c)].push_back(valeur["revision"].get<std::uint64_t>());
          }
        }
      }
    });
  }

  std::map<std::string, int> tirees;
  std::uint64_t derniere_revision = 0;
  // Used by the principal thread and then by the main thread after that thread has joined, so
  // derniere_revision is never touched by two threads at once.
  const auto tirer = [&] {
    const auto resultat = runtime.tirer();
    for (const auto& mutation : resultat.mutations) ++tirees[mutation.op_uuid];
    EXPECT_GE(resultat.revision, derniere_revision);
    derniere_revision = resultat.revision;
  };
  std::atomic<bool> fini{false};
  std::thread principal([&] {
    while (!fini.load()) {
      tirer();
      const auto publiee = runtime.maj_snapshot(snapshot().dump());
      EXPECT_TRUE(publiee.ok());
      // A publication must move past every revision already seen in a pull.
      EXPECT_GT(publiee.valeur(), derniere_revision);
      derniere_revision = publiee.valeur();
      (void)runtime.statut();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (auto& client : clients) client.join();
  fini = true;
  principal.join();
  // A last pull drains the changes accepted after the principal thread's final round.
  tirer();

  std::size_t total = 0;
  for (int c = 0; c < CLIENTS; ++c) {
    const auto& liste = revisions[static_cast<std::size_t>(c)];
    // One client's accepted writes are answered with strictly rising revisions.
    for (std::size_t i = 1; i < liste.size(); ++i) EXPECT_LT(liste[i - 1], liste[i]);
    // Every one of the 40 ops per client must be accepted exactly once, resends included.
    EXPECT_EQ(acceptees[static_cast<std::size_t>(c)].size(), static_cast<std::size_t>(MUTATIONS_PAR_CLIENT));
    for (const auto& op : acceptees[static_cast<std::size_t>(c)]) EXPECT_EQ(tirees[op], 1) << op;
    total += acceptees[static_cast<std::size_t>(c)].size();
  }
  // tirees[op] above inserts any accepted op that was never pulled. Equal sizes therefore mean no
  // op id was pulled without having been accepted.
  EXPECT_EQ(tirees.size(), total);
  runtime.arreter();
}

}  // namespace
}  // namespace korvel::lan
