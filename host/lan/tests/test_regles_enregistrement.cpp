// The record rules of web/core/regles-enregistrement.json, run through the server's change
// intake. The principal device's database runs the same file (web/core/regles-enregistrement.test.ts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "lan/collaborateurs.hpp"
#include "lan/noms_communs.hpp"

namespace korvel::lan {
namespace {

using nlohmann::json;

// Loads the rules table once, on first use, into a function-local static. Parsing with exceptions
// turned off gives a discarded value instead of throwing when the file is missing or malformed, so
// `is_object()` is false and each test can report the path rather than crash.
const json& regles() {
  static const json table = [] {
    std::ifstream fichier(KORVEL_REGLES_ENREGISTREMENT);
    return json::parse(fichier, nullptr, false);
  }();
  return table;
}

/** The table's instant ("2026-03-02T10:00:00.000Z") in milliseconds since the epoch. */
std::int64_t instant_ms(const std::string& iso) {
  using namespace std::chrono;
  // Reads digits at fixed offsets, so the string must be exactly "YYYY-MM-DDTHH:MM:SS.mmmZ": year
  // at 0–3, month at 5–6, day at 8–9, hour at 11, minutes at 14, seconds at 17, milliseconds at
  // 20. The trailing "Z" is never read, and `std::stoi` throws on a non-digit field.
  const auto nombre = [&](std::size_t debut, std::size_t longueur) { return std::stoi(iso.substr(debut, longueur)); };
  const sys_days jour{year{nombre(0, 4)} / month{static_cast<unsigned>(nombre(5, 2))} /
                      day{static_cast<unsigned>(nombre(8, 2))}};
  // The time of day is added to midnight of the civil date. For "…T10:00:00.000Z" that adds
  // 36,000,000 ms to the day's start.
  const auto instant =
      jour + hours{nombre(11, 2)} + minutes{nombre(14, 2)} + seconds{nombre(17, 2)} + milliseconds{nombre(20, 3)};
  return duration_cast<milliseconds>(instant.time_since_epoch()).count();
}

/** What the server must see: the common outcome with its declared differences. */
json attendu_serveur(const json& cas) {
  // Begins from the outcome shared with the principal device. Each key under "serveur" then
  // replaces it, except "pourquoi", which explains the difference and is not an expected value.
  // For example, attendu {issue: refuse, code: 403} with serveur {code: 400, pourquoi: …} checks
  // for 400.
  json attendu = cas["attendu"];
  if (cas.contains("serveur")) {
    for (const auto& [cle, valeur] : cas["serveur"].items()) {
      if (cle != "pourquoi") attendu[cle] = valeur;
    }
  }
  return attendu;
}

// Takes the list by value so the server's table can be reordered without touching the state. Ids
// are compared as JSON values, so the expected lists must already be in this id order.
json tries_par_id(json liste) {
  std::sort(liste.begin(), liste.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
  return liste;
}

// The parameter is an index into the table's "cas" array.
class ReglesEnregistrement : public testing::TestWithParam<std::size_t> {};

// The round trip through `iso_utc` shows that this parsing and the server's formatter agree on the
// "maintenant" instant that every case runs at.
TEST(ReglesEnregistrementTable, LisibleEtHorlogeCoherente) {
  ASSERT_TRUE(regles().is_object()) << "table illisible : " << KORVEL_REGLES_ENREGISTREMENT;
  ASSERT_GE(regles()["cas"].size(), 10u);
  const auto maintenant = regles()["maintenant"].get<std::string>();
  EXPECT_EQ(iso_utc(instant_ms(maintenant)), maintenant);
}

TEST_P(ReglesEnregistrement, Cas) {
  ASSERT_TRUE(regles().is_object()) << "table illisible : " << KORVEL_REGLES_ENREGISTREMENT;
  // `at()` throws on an index past the end.
  const json& cas = regles()["cas"].at(GetParam());
  SCOPED_TRACE(cas["nom"].get<std::string>());
  // A case that declares itself not applicable to the server is skipped, with its stated reason
  // shown.
  if (cas.contains("serveur") && cas["serveur"].contains("sans_objet")) {
    GTEST_SKIP() << cas["nom"].get<std::string>()
                 << " — sans objet ici : " << cas["serveur"]["sans_objet"].get<std::string>();
  }
  // A case may name its own table; otherwise the table-wide default applies.
  const auto table = cas.value("table", regles()["table"].get<std::string>());
  const auto utilisateur = regles()["utilisateur"].get<std::string>();
  const auto maintenant = instant_ms(regles()["maintenant"].get<std::string>());
  const json& operation = cas["operation"];
  const json attendu = attendu_serveur(cas);

  // Each case gets a fresh state. Only its table is whitelisted, seeded with the starting records,
  // tombstones and already applied op uuids, so replayed operations can be recognised.
  EtatPartage etat;
  etat.tables_autorisees = {table};
  etat.tables[table] = cas["depart"]["enregistrements"];
  etat.tombstones = cas["depart"]["tombstones"];
  for (const auto& op : cas["depart"].value("operations_appliquees", json::array())) {
    etat.applied_op_uuids.push_back(op.get<std::string>());
  }
  const auto role = operation.value("role", regles()["role_par_defaut"].get<std::string>());
  // One active account, whose role comes from the operation or the table default, backs a session
  // with a fixed 64-character token. The session stores the token's digest and expires one hour
  // (3,600,000 ms) after "maintenant", so it is valid for the call.
  etat.comptes = json::array({{{"id", "c-1"}, {"identifiant", utilisateur}, {"role", role}, {"actif", true}}});
  Session session;
  session.token = std::string(64, 'a');
  session.empreinte = empreinte_jeton(session.token);
  session.compte_id = "c-1";
  session.identifiant = utilisateur;
  session.role = role;
  session.cree_le_ms = maintenant;
  session.derniere_activite_ms = maintenant;
  session.expire_le_ms = maintenant + 3'600'000;
  etat.sessions.push_back(session);

  // Optional keys are copied only when the case has them, so an absent key stays absent instead of
  // becoming null.
  json corps = {{"op_uuid", operation["op_uuid"]}, {"type", operation["type"]}, {"table", table}};
  for (const char* cle : {"record", "id", "base_version", "force"}) {
    if (operation.contains(cle)) corps[cle] = operation[cle];
  }
  // The revision is taken before the call so that a write can be checked as exactly one increment.
  const auto revision = etat.revision;
  const auto reponse = muter(etat, session.token, corps, maintenant);

  const auto issue = attendu["issue"].get<std::string>();
  if (issue == "enregistre") {
    ASSERT_EQ(reponse.code, 200) << reponse.corps.dump();
    // A saved record must equal the expected final record with the same id, including any fields
    // the server adds.
    const auto id = operation["record"]["id"];
    const auto& liste = attendu["enregistrements"];
    const auto trouve = std::find_if(liste.begin(), liste.end(), [&](const json& e) { return e["id"] == id; });
    ASSERT_NE(trouve, liste.end());
    EXPECT_EQ(reponse.corps["record"], *trouve);
  } else if (issue == "supprime") {
    ASSERT_EQ(reponse.code, 200) << reponse.corps.dump();
    EXPECT_EQ(reponse.corps["ok"], true);
  } else if (issue == "repete") {
    ASSERT_EQ(reponse.code, 200) << reponse.corps.dump();
    EXPECT_EQ(reponse.corps["idempotent"], true);
  } else if (issue == "conflit") {
    ASSERT_EQ(reponse.code, 409) << reponse.corps.dump();
    EXPECT_EQ(reponse.corps["conflit"], true);
    const auto id = operation["record"]["id"];
    // In a conflict the server returns the record as it stood at the start. The case is expected
    // to contain a starting record with that id.
    const auto& depart = cas["depart"]["enregistrements"];
    EXPECT_EQ(reponse.corps["current"],
              *std::find_if(depart.begin(), depart.end(), [&](const json& e) { return e["id"] == id; }));
  } else {
    // Any issue other than the four above must be a refusal.
    ASSERT_EQ(issue, "refuse");
    EXPECT_EQ(reponse.code, attendu["code"].get<int>()) << reponse.corps.dump();
    EXPECT_EQ(reponse.corps["erreur"], attendu["message"]);
    if (attendu.contains("code_refus")) {
      EXPECT_EQ(reponse.corps["code"], attendu["code_refus"]);
    }
  }

  // Whatever the issue, the stored table (sorted by id) and the tombstones must match. "ecrit"
  // then decides together the single queued change, the revision step, the save flag, and the
  // recorded user and op uuid.
  EXPECT_EQ(tries_par_id(etat.tables[table]), attendu["enregistrements"]);
  EXPECT_EQ(etat.tombstones, attendu["tombstones"]);
  const bool ecrit = attendu["ecrit"].get<bool>();
  EXPECT_EQ(etat.file_modifications.size(), ecrit ? 1u : 0u);
  EXPECT_EQ(etat.revision, ecrit ? revision + 1 : revision);
  EXPECT_EQ(reponse.sauvegarder, ecrit);
  if (ecrit) {
    EXPECT_EQ(etat.file_modifications.front().utilisateur, utilisateur);
    EXPECT_EQ(etat.applied_op_uuids.back(), operation["op_uuid"].get<std::string>());
  }
}

std::vector<std::size_t> indices() {
  // With an unreadable table, one index is still produced. The suite is then instantiated and that
  // one test fails on the `is_object` assertion instead of vanishing silently.
  std::vector<std::size_t> resultat(regles().is_object() ? regles()["cas"].size() : 1);
  for (std::size_t i = 0; i < resultat.size(); ++i) resultat[i] = i;
  return resultat;
}

/** "02_version_de_base_prime_conflit_rien_ne_change" from the case's name: its ASCII letters and digits only. */
std::string nom_du_cas(const testing::TestParamInfo<std::size_t>& info) {
  // Prefixes the index with a zero below ten (2 → "02", 12 → "12") so that test names sort in
  // table order.
  std::string nom = (info.param < 10 ? "0" : "") + std::to_string(info.param);
  if (!regles().is_object()) return nom;
  bool separe = false;
  for (const char lettre : regles()["cas"].at(info.param)["nom"].get<std::string>()) {
    const auto c = static_cast<unsigned char>(lettre);
    // Bytes of 0x80 and above, the pieces of non-ASCII letters, are dropped without starting a new
    // word, so the letters on either side are joined.
    if (c >= 0x80) continue;
    if (std::isalnum(c) != 0) {
      // A run of non-alphanumeric characters becomes a single '_'. A '_' is also always added
      // before the first character kept while the name is still only the two-digit prefix.
      if (separe || nom.size() <= 2) nom += '_';
      separe = false;
      nom += static_cast<char>(c);
    } else {
      separe = true;
    }
  }
  return nom;
}

// One test per case, each named by `nom_du_cas`.
INSTANTIATE_TEST_SUITE_P(Table, ReglesEnregistrement, testing::ValuesIn(indices()), nom_du_cas);

}  // namespace
}  // namespace korvel::lan
