#pragma once
// The LAN server's shared state: the last snapshot of the principal device, the collaborators'
// sessions and the queue of accepted changes. One mutex (in RuntimeLan) guards all of it.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "lan/chiffrement.hpp"
#include "lan/formats.hpp"
#include "lan/limites.hpp"
#include "lan/noms_communs.hpp"

namespace korvel::lan {

/** Consecutive failed logins of one account and the time its logins are refused until. */
struct TentativesConnexion {
  int echecs = 0;
  std::int64_t bloque_jusqua_ms = 0;
};

/** A record removed from a store, kept so that a phone holding an older revision removes it too. */
struct SuppressionSuivie {
  std::string table;
  std::string id;
  std::uint64_t revision = 0;
};

struct EtatPartage {
  std::string app_nom = "KORVEL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korvel.app";
  nlohmann::json comptes = nlohmann::json::array();
  nlohmann::json invitations = nlohmann::json::array();
  nlohmann::json tombstones = nlohmann::json::array();
  std::vector<Session> sessions;
  std::vector<Mutation> file_modifications;  // oldest first
  std::deque<std::string> applied_op_uuids;  // oldest first
  std::string ip = "127.0.0.1";
  std::uint16_t port = PORT_PAR_DEFAUT;
  nlohmann::json structure;  // null until a snapshot brings an object
  std::map<std::string, nlohmann::json> tables;
  // Position of the first record of each id, per table, so a change finds its record without
  // scanning thousands of them. Built on first use; dropped whenever positions may have moved.
  std::map<std::string, std::unordered_map<std::string, std::size_t>> positions;
  // Names of the module stores in the last snapshot: the only tables collaborators may write.
  std::set<std::string> tables_autorisees;
  std::uint64_t revision = 0;
  // What changed since which revision, so that a phone holding the tables of revision N receives
  // only the records written after N: the revision of each record's last write, per table and id;
  // the removals, oldest first (at most SUPPRESSIONS_SUIVIES_MAX); and the revision from which
  // this is complete (a whole snapshot replacing the stores, or forgotten removals, raise it).
  std::map<std::string, std::unordered_map<std::string, std::uint64_t>> revisions_fiches;
  std::deque<SuppressionSuivie> suppressions;
  std::uint64_t revision_suivi_depuis = 0;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;
  // The server's own changes to the principal's lists, record by record, until the principal
  // pulls them: every snapshot's lists are applied whole, then these are laid over them again.
  // Accounts: the personalisation of a first access (salt, hashes, `premier_acces`), keyed by the
  // account's id as JSON text. Invitations: the status the server gave, keyed by code.
  std::map<std::string, nlohmann::json> comptes_personnalises;
  std::map<std::string, std::string> statuts_invitations;
  // Failed logins, kept in memory only: per account (keyed by its id as JSON text) and per
  // client address.
  std::map<std::string, TentativesConnexion> tentatives;
  std::map<std::string, TentativesConnexion> tentatives_adresses;
  // Failed joins, in memory only: per client address, and the times of the latest failures of all
  // addresses together (oldest first, at most ECHECS_REJOINDRE_PAR_FENETRE).
  std::map<std::string, TentativesConnexion> tentatives_rejoindre;
  std::deque<std::int64_t> echecs_rejoindre;
  // Key of the snapshot's tags, drawn for each new state: tags of an earlier process, which may
  // have shown other content under the same revision, never match after a restart.
  std::array<std::uint64_t, 2> cle_etiquettes = cles_aleatoires();
  // The secret behind the salts of identifiers without an account: kept in the state file, so
  // that such a salt stays the same across restarts as a real one does. Drawn here until the
  // file brings one.
  std::string secret_sels = nouveau_jeton(0);
  // The phones' protocol: the devices that joined (kept in the state file, readable by its owner
  // only), oldest first, and the login challenges handed out, in memory only.
  std::vector<Appareil> appareils;
  struct Defi {
    std::string valeur;  // 32 hexadecimal digits
    std::string appareil;
    std::int64_t expire_le_ms = 0;
  };
  std::deque<Defi> defis;
  // Salt of the keys of session answers, drawn for each new state: after a restart, a request
  // whose counter the state file had not kept yet is never answered under a key and nonce
  // already used.
  std::string epoque = octets_aleatoires(16);
};

}  // namespace korvel::lan
