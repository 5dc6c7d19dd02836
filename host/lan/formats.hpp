#pragma once
// The payloads of the LAN share, each with its one to_json/from_json pair. Reading is lenient
// (a state file or a principal device may hand over odd shapes): a missing or ill-typed key
// takes its neutral value instead of throwing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lan/codes_refus.hpp"

namespace korvel::lan {

struct Session {
  // The token itself is known only for sessions opened by this process; a session restored from
  // the state file has only its digest, which then also stands for it in the lists handed to
  // the principal device (and revokes it).
  std::string token;
  std::string empreinte;       // SHA-256 of the token, hexadecimal; what requests are checked against
  nlohmann::json compte_id;    // as the account carries it
  nlohmann::json identifiant;  // the account's identifiant, as stored
  nlohmann::json nom_complet;
  nlohmann::json role;  // "operateur" at login when the account had no role text
  std::string device_label = "Appareil collaborateur";
  std::int64_t cree_le_ms = 0;
  // Absent when a stored session did not carry a non-negative integer there.
  std::optional<std::int64_t> derniere_activite_ms;
  std::optional<std::int64_t> expire_le_ms;
  bool revoquee = false;
  // The revision of the first snapshot this process served the session, in memory only: a phone
  // asking for the changes since a revision it got from an earlier process (whose revisions may
  // be reused after a restart) receives the whole snapshot instead.
  std::optional<std::uint64_t> premiere_revision_servie;
  // The phones' protocol: the device that logged in, the challenge of that login (the session's
  // channel; its key is derived from the device key and it) and the counter of the last request
  // accepted on it: a request must carry a greater one.
  std::string appareil;
  std::string canal;
  std::uint64_t compteur_recu = 0;
};

/** A device that joined with an invitation: its id (drawn by the phone) and the key derived for it. */
struct Appareil {
  std::string id;
  std::string cle;  // 32 raw bytes; written to the state file in hexadecimal
  nlohmann::json compte_id;
  std::int64_t cree_le_ms = 0;
};

void to_json(nlohmann::json& j, const Appareil& a);
void from_json(const nlohmann::json& j, Appareil& a);
/** The session as listed to the principal device (the public form, without the digest). */
void to_json(nlohmann::json& j, const Session& s);
/** Reads either form: the listed one (with a token) or the state file's one (with the digest). */
void from_json(const nlohmann::json& j, Session& s);

/** A collaborator's accepted change, as queued for the principal device. */
struct Mutation {
  std::string op_uuid;
  std::string type;  // "upsert" or "delete"
  std::string table;
  nlohmann::json record;  // upsert only
  std::string id;         // delete only
  std::string utilisateur;
};
void to_json(nlohmann::json& j, const Mutation& m);
void from_json(const nlohmann::json& j, Mutation& m);

/** What a secondary device sends to POST /api/wifi/mutate. */
struct DemandeMutation {
  std::string op_uuid;
  std::string type;
  std::string table;
  nlohmann::json record;  // null when absent
  std::string id;
  std::optional<std::int64_t> base_version;
  bool force = false;
};
void to_json(nlohmann::json& j, const DemandeMutation& d);
void from_json(const nlohmann::json& j, DemandeMutation& d);

// The messages of the phones' protocol (web/lan/messages.ts describes the same ones; both sides
// read web/lan/messages-telephones.json in their tests).

/** The join's answer, sealed for the device. */
struct ReponseRejoindre {
  nlohmann::json identifiant;  // as the account carries them
  nlohmann::json nom_complet;
  std::string role;
  bool premier_acces = false;
  bool a_mot_de_passe = false;
};
void to_json(nlohmann::json& j, const ReponseRejoindre& r);
void from_json(const nlohmann::json& j, ReponseRejoindre& r);

/** A login challenge with the account's salt and first-access state, sealed for the device. */
struct ReponseDefi {
  std::string defi;
  nlohmann::json identifiant;
  nlohmann::json nom_complet;
  std::string sel_hex;
  bool a_mot_de_passe = false;
  bool premier_acces = false;
};
void to_json(nlohmann::json& j, const ReponseDefi& r);
void from_json(const nlohmann::json& j, ReponseDefi& r);

/** The login, once opened: a proof over the challenge, never the digests; a first access's new ones. */
struct DemandeConnexion {
  std::string identifiant;
  std::string preuve;
  std::string code_invite;
  std::string nouveau_sel_hex;
  std::string nouveau_pin_hash_hex;
  std::string nouveau_mdp_hash_hex;
  std::optional<std::string> device_label;  // absent when not a text
};
void to_json(nlohmann::json& j, const DemandeConnexion& d);
void from_json(const nlohmann::json& j, DemandeConnexion& d);

struct ReponseConnexion {
  std::string token;
  std::string canal;
  nlohmann::json compte;  // the public view
  nlohmann::json structure;
  std::uint64_t revision = 0;
};
void to_json(nlohmann::json& j, const ReponseConnexion& r);
void from_json(const nlohmann::json& j, ReponseConnexion& r);

/** The first line inside a session's sealed request. */
struct TeteRequete {
  std::string methode;
  std::string chemin;  // with its query
  std::string jeton;
  std::string si_aucun;  // If-None-Match
};
void to_json(nlohmann::json& j, const TeteRequete& t);
void from_json(const nlohmann::json& j, TeteRequete& t);

/** The first line inside a sealed answer. */
struct TeteReponse {
  int statut = 0;
  std::optional<std::string> etag;
};
void to_json(nlohmann::json& j, const TeteReponse& t);
void from_json(const nlohmann::json& j, TeteReponse& t);

/** An accepted change: the record as stored (none for a delete), or an operation already applied. */
struct ReponseMutation {
  nlohmann::json record;
  std::uint64_t revision = 0;
  bool idempotent = false;
};
void to_json(nlohmann::json& j, const ReponseMutation& r);
void from_json(const nlohmann::json& j, ReponseMutation& r);

/** A 409: the stored record the change was not made over. */
struct Conflit {
  nlohmann::json current;
  std::uint64_t revision = 0;
};
void to_json(nlohmann::json& j, const Conflit& c);
void from_json(const nlohmann::json& j, Conflit& c);

struct Statut {
  bool actif = false;
  std::string ip;
  std::uint16_t port = 0;
  std::string url_base;
  std::vector<Session> sessions;
  std::uint64_t revision = 0;
  std::string publication;  // the last publication, the base of the next partial one
};
void to_json(nlohmann::json& j, const Statut& s);
void from_json(const nlohmann::json& j, Statut& s);

struct ModificationsTirees {
  std::vector<Mutation> mutations;
  nlohmann::json comptes_maj;      // null unless the server changed the accounts
  nlohmann::json invitations_maj;  // null unless the server changed the invitations
  std::vector<Session> sessions;
  std::uint64_t revision = 0;
};
void to_json(nlohmann::json& j, const ModificationsTirees& m);
void from_json(const nlohmann::json& j, ModificationsTirees& m);

/** Content of wifi_state.json; its sessions carry `empreinte_jeton` instead of `token`. */
struct EtatSauvegarde {
  std::vector<Session> sessions;
  std::vector<std::string> applied_op_uuids;
  std::uint64_t revision = 0;
  std::string secret_sels;  // "" when the file has none
  std::vector<Appareil> appareils;
};
void to_json(nlohmann::json& j, const EtatSauvegarde& e);
void from_json(const nlohmann::json& j, EtatSauvegarde& e);

/** The body of every refusal of the LAN API: `ok` false, a stable code for programs and the French
 *  message shown to people. A 409 conflict adds its own keys beside these. */
struct Refus {
  std::optional<CodeRefus> code;  // absent when read from a body without a code this build knows
  std::string erreur;
};
void to_json(nlohmann::json& j, const Refus& r);
void from_json(const nlohmann::json& j, Refus& r);

/** A non-negative integer held by a JSON value, if it holds one. */
[[nodiscard]] std::optional<std::int64_t> entier_positif(const nlohmann::json& valeur);

/** The text held by a JSON value, or `defaut`. */
[[nodiscard]] std::string texte_ou(const nlohmann::json& valeur, const std::string& defaut = {});

/** True when `objet[cle]` is the text `texte`; compares in place, without building a JSON value. */
[[nodiscard]] bool texte_egal(const nlohmann::json& objet, const char* cle, std::string_view texte);

/** The value under `cle` when `objet` is an object holding it, else null. */
[[nodiscard]] const nlohmann::json& champ(const nlohmann::json& objet, const char* cle);

}  // namespace korvel::lan
