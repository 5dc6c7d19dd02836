#pragma once
// The shared state every fuzz input starts from: accounts of each role (and an inactive one),
// sessions in each condition (active, revoked, expired, idle, for a missing account) with known
// tokens, and module stores with versions, duplicates and odd shapes. Built once per process.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "lan/etat_partage.hpp"
#include "lan/noms_communs.hpp"
#include "lan/runtime_lan.hpp"

namespace korvel::lan::fuzz {

// A fixed clock: runs do not depend on the time they were made at.
inline constexpr std::int64_t MAINTENANT = 1765584000000;

inline constexpr const char* SNAPSHOT_FUZZ =
    R"({"comptes":[)"
    R"({"id":"c1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p",)"
    R"("mot_de_passe_hash_hex":"m","premier_acces":true},)"
    R"({"id":"c2","identifiant":"binta","role":"proprietaire","actif":true},)"
    R"({"id":"c3","identifiant":"koffi","role":"operateur","actif":true},)"
    R"({"id":"c4","identifiant":"moussa","role":"lecteur","actif":true},)"
    R"({"id":"c5","identifiant":"fatou","role":"Gestionnaire","actif":true},)"
    R"({"id":"c6","identifiant":"yao","role":"operateur","actif":false},)"
    R"({"id":7,"identifiant":"ama","actif":true}],)"
    R"("invitations":[{"code":"123456","statut":"active","collaborateur_id":"c1"}],)"
    R"("tables":{"biens":[{"id":"b1","version_enregistrement":3,"cree_le":"2025-01-02T00:00:00.000Z"},)"
    R"({"id":"b2"},{"id":"b3","version_enregistrement":9223372036854775807}],)"
    R"("locataires":[{"id":"l1","version_enregistrement":2},{"id":"l1","version_enregistrement":5},7,)"
    R"({"id":12}],"paiements":{"id":"p1"},"quittances":[]},)"
    R"("tombstones":[{"table":"biens","id":"b9"},"x",{"table":"locataires","id":"l9"}],"revision":41})";

struct SessionFuzz {
  const char* jeton;
  const char* compte_id;  // JSON text
  const char* identifiant;
  std::int64_t derniere_activite;  // before MAINTENANT
  std::int64_t reste;              // before expiry, after MAINTENANT
  bool revoquee;
};

// The first token is the one the request corpus sends.
inline constexpr SessionFuzz SESSIONS_FUZZ[] = {
    {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", R"("c1")", "awa", 1000, 3600000, false},
    {"jeton-proprietaire", R"("c2")", "binta", 1000, 3600000, false},
    {"jeton-operateur", R"("c3")", "koffi", 1000, 3600000, false},
    {"jeton-lecteur", R"("c4")", "moussa", 1000, 3600000, false},
    {"jeton-casse", R"("c5")", "fatou", 1000, 3600000, false},
    {"jeton-inactif", R"("c6")", "yao", 1000, 3600000, false},
    {"jeton-sans-role", "7", "ama", 1000, 3600000, false},
    {"jeton-revoque", R"("c1")", "awa", 1000, 3600000, true},
    {"jeton-expire", R"("c3")", "koffi", 1000, -1, false},
    {"jeton-oisif", R"("c3")", "koffi", 400000, 3600000, false},
    {"jeton-orphelin", R"("c404")", "personne", 1000, 3600000, false},
};
inline constexpr std::size_t NOMBRE_SESSIONS_FUZZ = std::size(SESSIONS_FUZZ);

/** The state above, with an applied operation id to replay. */
inline EtatPartage etat_fuzz() {
  RuntimeLan runtime(OptionsRuntime{[] { return MAINTENANT; }, {}});
  (void)runtime.maj_snapshot(SNAPSHOT_FUZZ);
  auto etat = runtime.copie_etat();
  for (const auto& modele : SESSIONS_FUZZ) {
    Session session;
    session.token = modele.jeton;
    session.empreinte = empreinte_jeton(modele.jeton);
    session.compte_id = nlohmann::json::parse(modele.compte_id);
    session.identifiant = modele.identifiant;
    session.role = "operateur";
    session.cree_le_ms = MAINTENANT - 7200000;
    session.derniere_activite_ms = MAINTENANT - modele.derniere_activite;
    session.expire_le_ms = MAINTENANT + modele.reste;
    session.revoquee = modele.revoquee;
    etat.sessions.push_back(std::move(session));
  }
  etat.applied_op_uuids.emplace_back("deja-applique");
  return etat;
}

/** Same content in every field an operation may touch or read (the tag key included). */
inline bool etats_egaux(const EtatPartage& a, const EtatPartage& b) {
  const auto sessions = [](const EtatPartage& e) {
    auto liste = nlohmann::json::array();
    for (const auto& s : e.sessions) liste.push_back({nlohmann::json(s), s.empreinte});
    return liste;
  };
  const auto modifications = [](const EtatPartage& e) { return nlohmann::json(e.file_modifications); };
  const auto tentatives = [](const std::map<std::string, TentativesConnexion>& t) {
    auto liste = nlohmann::json::array();
    for (const auto& [cle, valeur] : t) liste.push_back({cle, valeur.echecs, valeur.bloque_jusqua_ms});
    return liste;
  };
  return a.app_nom == b.app_nom && a.app_version == b.app_version && a.identifiant_paquet == b.identifiant_paquet &&
         a.comptes == b.comptes && a.invitations == b.invitations && a.tombstones == b.tombstones &&
         sessions(a) == sessions(b) && modifications(a) == modifications(b) &&
         a.applied_op_uuids == b.applied_op_uuids && a.ip == b.ip && a.port == b.port && a.structure == b.structure &&
         a.tables == b.tables && a.positions == b.positions && a.tables_autorisees == b.tables_autorisees &&
         a.revision == b.revision && a.comptes_modifies == b.comptes_modifies &&
         a.invitations_modifiees == b.invitations_modifiees && a.comptes_personnalises == b.comptes_personnalises &&
         a.statuts_invitations == b.statuts_invitations && tentatives(a.tentatives) == tentatives(b.tentatives) &&
         tentatives(a.tentatives_adresses) == tentatives(b.tentatives_adresses) &&
         tentatives(a.tentatives_rejoindre) == tentatives(b.tentatives_rejoindre) &&
         a.echecs_rejoindre == b.echecs_rejoindre && a.cle_etiquettes == b.cle_etiquettes;
}

/**
 * Puts `etat` back to `modele`, copying only what requests change: a whole copy costs hundreds of
 * allocations, which under the sanitisers is most of an input's time. Every accepted change raises
 * the revision, so stores and queues are copied only then; sessions only lose their activity
 * unless one was opened or forgotten. `etats_egaux` checks now and then that nothing was missed.
 */
inline void retablir(EtatPartage& etat, const EtatPartage& modele) {
  if (etat.revision != modele.revision) {
    etat.tables = modele.tables;
    etat.tombstones = modele.tombstones;
    etat.file_modifications = modele.file_modifications;
    etat.applied_op_uuids = modele.applied_op_uuids;
    etat.revision = modele.revision;
  }
  if (!etat.positions.empty()) etat.positions.clear();
  const bool memes_sessions =
      etat.sessions.size() == modele.sessions.size() &&
      std::equal(etat.sessions.begin(), etat.sessions.end(), modele.sessions.begin(),
                 [](const Session& a, const Session& b) { return a.empreinte == b.empreinte && a.token == b.token; });
  if (memes_sessions) {
    for (std::size_t i = 0; i < etat.sessions.size(); ++i) {
      auto& session = etat.sessions[i];
      const auto& origine = modele.sessions[i];
      session.derniere_activite_ms = origine.derniere_activite_ms;
      session.revoquee = origine.revoquee;
      if (session.role != origine.role) session.role = origine.role;
    }
  } else {
    etat.sessions = modele.sessions;
  }
  if (etat.comptes_modifies || !etat.comptes_personnalises.empty()) {
    etat.comptes = modele.comptes;
    etat.comptes_modifies = false;
    etat.comptes_personnalises.clear();
  }
  if (etat.invitations_modifiees || !etat.statuts_invitations.empty()) {
    etat.invitations = modele.invitations;
    etat.invitations_modifiees = false;
    etat.statuts_invitations.clear();
  }
  etat.tentatives.clear();
  etat.tentatives_adresses.clear();
  etat.tentatives_rejoindre.clear();
  etat.echecs_rejoindre.clear();
}

}  // namespace korvel::lan::fuzz
