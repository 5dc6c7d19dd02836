/*
 * Converts the share's payloads to and from JSON. Every reader goes through champ, texte_ou and
 * entier_positif. A missing key, a non-object or a wrong type yields null, "" or nothing, so
 * reading never throws and never adds keys. Session has a public form that carries the token.
 * EtatSauvegarde's writer starts from that form, removes the token, and adds the digest and the
 * phone-protocol fields. Its reader drops devices whose key is unusable.
 */
#include "lan/formats.hpp"

#include <limits>

#include "lan/chiffrement.hpp"
#include "lan/noms_communs.hpp"

namespace korvel::lan {

namespace {

// A single static null that lives for the whole program, so champ can return a reference even when
// nothing was found.
const nlohmann::json& nul() {
  static const nlohmann::json valeur;
  return valeur;
}

// An empty optional is written as JSON null, not left out, so the key is always present in the
// output.
nlohmann::json optionnel(const std::optional<std::int64_t>& valeur) {
  return valeur ? nlohmann::json(*valeur) : nlohmann::json();
}

// A non-array gives an empty list, and non-object elements are skipped. For example, [{…}, 3, "x"]
// yields one element. Each object goes through the lenient from_json of T.
template <class T>
std::vector<T> liste(const nlohmann::json& valeur) {
  std::vector<T> sortie;
  if (!valeur.is_array()) return sortie;
  for (const auto& element : valeur) {
    if (element.is_object()) sortie.push_back(element.get<T>());
  }
  return sortie;
}

}  // namespace

// find is used instead of operator[] or at(), so a missing key gives the shared null instead of
// throwing.
const nlohmann::json& champ(const nlohmann::json& objet, const char* cle) {
  if (!objet.is_object()) return nul();
  const auto position = objet.find(cle);
  return position == objet.end() ? nul() : *position;
}

bool texte_egal(const nlohmann::json& objet, const char* cle, std::string_view texte) {
  // get_ptr gives nullptr for any non-string value, so {"type": 5} never equals the text "5".
  const auto* valeur = champ(objet, cle).get_ptr<const std::string*>();
  return valeur != nullptr && *valeur == texte;
}

// Integers with no sign are stored unsigned, and those above the int64 maximum are refused.
// Negative integers and floats are refused too. For example, -1, 3.0 and 18446744073709551615 all
// give nothing.
std::optional<std::int64_t> entier_positif(const nlohmann::json& valeur) {
  if (valeur.is_number_unsigned()) {
    const auto v = valeur.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (valeur.is_number_integer() && valeur.get<std::int64_t>() >= 0) return valeur.get<std::int64_t>();
  return std::nullopt;
}

std::string texte_ou(const nlohmann::json& valeur, const std::string& defaut) {
  return valeur.is_string() ? valeur.get<std::string>() : defaut;
}

void to_json(nlohmann::json& j, const Session& s) {
  // The digest and the phone-protocol fields (appareil, canal, compteur_recu) are left out here.
  // EtatSauvegarde's writer adds them back.
  j = {{"token", s.token.empty() ? s.empreinte : s.token},
       {"compte_id", s.compte_id},
       {"identifiant", s.identifiant},
       {"nom_complet", s.nom_complet},
       {"role", s.role},
       {"device_label", s.device_label},
       {"cree_le_ms", s.cree_le_ms},
       {"derniere_activite_ms", optionnel(s.derniere_activite_ms)},
       {"expire_le_ms", optionnel(s.expire_le_ms)},
       {"revoquee", s.revoquee}};
}

void from_json(const nlohmann::json& j, Session& s) {
  s.token = texte_ou(champ(j, "token"));
  s.empreinte = texte_ou(champ(j, "empreinte_jeton"));
  // A listed session carries only its token, so the digest is computed from it. A digest stored in
  // the file is kept as it is.
  if (s.empreinte.empty() && !s.token.empty()) s.empreinte = empreinte_jeton(s.token);
  // These fields are copied whatever their type, null included.
  s.compte_id = champ(j, "compte_id");
  s.identifiant = champ(j, "identifiant");
  s.nom_complet = champ(j, "nom_complet");
  s.role = champ(j, "role");
  s.device_label = texte_ou(champ(j, "device_label"), "Appareil collaborateur");
  s.cree_le_ms = entier_positif(champ(j, "cree_le_ms")).value_or(0);
  s.derniere_activite_ms = entier_positif(champ(j, "derniere_activite_ms"));
  s.expire_le_ms = entier_positif(champ(j, "expire_le_ms"));
  // Comparing with true holds only for the boolean true; 1 and "true" read as false.
  s.revoquee = champ(j, "revoquee") == true;
  s.appareil = texte_ou(champ(j, "appareil"));
  s.canal = texte_ou(champ(j, "canal"));
  // entier_positif never exceeds the int64 maximum, so this cast cannot wrap.
  s.compteur_recu = static_cast<std::uint64_t>(entier_positif(champ(j, "compteur_recu")).value_or(0));
}

void to_json(nlohmann::json& j, const Appareil& a) {
  j = {{"id", a.id}, {"cle_hex", en_hex(a.cle)}, {"compte_id", a.compte_id}, {"cree_le_ms", a.cree_le_ms}};
}

void from_json(const nlohmann::json& j, Appareil& a) {
  a.id = texte_ou(champ(j, "id"));
  // Text that is not valid hex yields an empty key. The state-file reader then drops such a device
  // through its length check.
  a.cle = depuis_hex(texte_ou(champ(j, "cle_hex"))).value_or(std::string());
  a.compte_id = champ(j, "compte_id");
  a.cree_le_ms = entier_positif(champ(j, "cree_le_ms")).value_or(0);
}

void to_json(nlohmann::json& j, const Mutation& m) {
  j = {{"op_uuid", m.op_uuid}, {"type", m.type}, {"table", m.table}, {"utilisateur", m.utilisateur}};
  // Any type other than "upsert", not just "delete", writes id and not record.
  if (m.type == "upsert") {
    j["record"] = m.record;
  } else {
    j["id"] = m.id;
  }
}

void from_json(const nlohmann::json& j, Mutation& m) {
  m.op_uuid = texte_ou(champ(j, "op_uuid"));
  m.type = texte_ou(champ(j, "type"));
  m.table = texte_ou(champ(j, "table"));
  m.record = champ(j, "record");
  m.id = texte_ou(champ(j, "id"));
  m.utilisateur = texte_ou(champ(j, "utilisateur"));
}

// Empty or absent parts are left out of the output. force and the three texts are always written.
void to_json(nlohmann::json& j, const DemandeMutation& d) {
  j = {{"op_uuid", d.op_uuid}, {"type", d.type}, {"table", d.table}, {"force", d.force}};
  if (!d.record.is_null()) j["record"] = d.record;
  if (!d.id.empty()) j["id"] = d.id;
  if (d.base_version) j["base_version"] = *d.base_version;
}

void from_json(const nlohmann::json& j, DemandeMutation& d) {
  d.op_uuid = texte_ou(champ(j, "op_uuid"));
  d.type = texte_ou(champ(j, "type"));
  d.table = texte_ou(champ(j, "table"));
  d.record = champ(j, "record");
  d.id = texte_ou(champ(j, "id"));
  d.base_version = entier_positif(champ(j, "base_version"));
  // As with revoquee, only a JSON true sets force.
  d.force = champ(j, "force") == true;
}

namespace {

// Same rule as comparing with true: only the boolean true counts.
bool vrai(const nlohmann::json& objet, const char* cle) {
  const auto& valeur = champ(objet, cle);
  return valeur.is_boolean() && valeur.get<bool>();
}

// A revision that is missing, negative or too large reads as 0.
std::uint64_t revision_de(const nlohmann::json& objet) {
  return static_cast<std::uint64_t>(entier_positif(champ(objet, "revision")).value_or(0));
}

}  // namespace

void to_json(nlohmann::json& j, const ReponseRejoindre& r) {
  // ok is always true on write, and the readers never look at it.
  j = {{"ok", true},     {"identifiant", r.identifiant},     {"nom_complet", r.nom_complet},
       {"role", r.role}, {"premier_acces", r.premier_acces}, {"a_mot_de_passe", r.a_mot_de_passe}};
}

void from_json(const nlohmann::json& j, ReponseRejoindre& r) {
  r.identifiant = champ(j, "identifiant");
  r.nom_complet = champ(j, "nom_complet");
  r.role = texte_ou(champ(j, "role"));
  r.premier_acces = vrai(j, "premier_acces");
  r.a_mot_de_passe = vrai(j, "a_mot_de_passe");
}

void to_json(nlohmann::json& j, const ReponseDefi& r) {
  j = {{"ok", true},
       {"defi", r.defi},
       {"identifiant", r.identifiant},
       {"nom_complet", r.nom_complet},
       {"sel_hex", r.sel_hex},
       {"a_mot_de_passe", r.a_mot_de_passe},
       {"premier_acces", r.premier_acces}};
}

void from_json(const nlohmann::json& j, ReponseDefi& r) {
  r.defi = texte_ou(champ(j, "defi"));
  r.identifiant = champ(j, "identifiant");
  r.nom_complet = champ(j, "nom_complet");
  r.sel_hex = texte_ou(champ(j, "sel_hex"));
  r.a_mot_de_passe = vrai(j, "a_mot_de_passe");
  r.premier_acces = vrai(j, "premier_acces");
}

void to_json(nlohmann::json& j, const DemandeConnexion& d) {
  j = {{"identifiant", d.identifiant},
       {"preuve", d.preuve},
       {"code_invite", d.code_invite},
       {"nouveau_sel_hex", d.nouveau_sel_hex},
       {"nouveau_pin_hash_hex", d.nouveau_pin_hash_hex},
       {"nouveau_mdp_hash_hex", d.nouveau_mdp_hash_hex}};
  // Left out when absent, which matches the reader treating a non-text label as absent.
  if (d.device_label) j["device_label"] = *d.device_label;
}

void from_json(const nlohmann::json& j, DemandeConnexion& d) {
  d.identifiant = texte_ou(champ(j, "identifiant"));
  d.preuve = texte_ou(champ(j, "preuve"));
  d.code_invite = texte_ou(champ(j, "code_invite"));
  d.nouveau_sel_hex = texte_ou(champ(j, "nouveau_sel_hex"));
  d.nouveau_pin_hash_hex = texte_ou(champ(j, "nouveau_pin_hash_hex"));
  d.nouveau_mdp_hash_hex = texte_ou(champ(j, "nouveau_mdp_hash_hex"));
  const auto* libelle = champ(j, "device_label").get_ptr<const std::string*>();
  d.device_label = libelle != nullptr ? std::optional<std::string>(*libelle) : std::nullopt;
}

void to_json(nlohmann::json& j, const ReponseConnexion& r) {
  j = {{"ok", true},         {"token", r.token},         {"canal", r.canal},
       {"compte", r.compte}, {"structure", r.structure}, {"revision", r.revision}};
}

void from_json(const nlohmann::json& j, ReponseConnexion& r) {
  r.token = texte_ou(champ(j, "token"));
  r.canal = texte_ou(champ(j, "canal"));
  r.compte = champ(j, "compte");
  r.structure = champ(j, "structure");
  r.revision = revision_de(j);
}

void to_json(nlohmann::json& j, const TeteRequete& t) {
  j = {{"methode", t.methode}, {"chemin", t.chemin}, {"jeton", t.jeton}, {"si_aucun", t.si_aucun}};
}

void from_json(const nlohmann::json& j, TeteRequete& t) {
  t.methode = texte_ou(champ(j, "methode"));
  t.chemin = texte_ou(champ(j, "chemin"));
  t.jeton = texte_ou(champ(j, "jeton"));
  t.si_aucun = texte_ou(champ(j, "si_aucun"));
}

void to_json(nlohmann::json& j, const TeteReponse& t) {
  j = {{"statut", t.statut}};
  if (t.etag) j["etag"] = *t.etag;
}

void from_json(const nlohmann::json& j, TeteReponse& t) {
  const auto statut = entier_positif(champ(j, "statut")).value_or(0);
  // A status above 999 reads as 0 instead of being kept. For example, 1200 gives 0.
  t.statut = statut <= 999 ? static_cast<int>(statut) : 0;
  const auto* etag = champ(j, "etag").get_ptr<const std::string*>();
  t.etag = etag != nullptr ? std::optional<std::string>(*etag) : std::nullopt;
}

void to_json(nlohmann::json& j, const ReponseMutation& r) {
  j = {{"ok", true}};
  // idempotent appears only when true, and record only when not null. A delete's answer therefore
  // holds only ok and revision.
  if (r.idempotent) j["idempotent"] = true;
  if (!r.record.is_null()) j["record"] = r.record;
  j["revision"] = r.revision;
}

void from_json(const nlohmann::json& j, ReponseMutation& r) {
  r.record = champ(j, "record");
  r.revision = revision_de(j);
  r.idempotent = vrai(j, "idempotent");
}

void to_json(nlohmann::json& j, const Conflit& c) {
  // The message is fixed here, and only current and revision come from the struct.
  j = {{"ok", false},          {"code", CodeRefus::conflit},
       {"conflit", true},      {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
       {"current", c.current}, {"revision", c.revision}};
}

void from_json(const nlohmann::json& j, Conflit& c) {
  c.current = champ(j, "current");
  c.revision = revision_de(j);
}

void to_json(nlohmann::json& j, const Statut& s) {
  j = {{"actif", s.actif},
       {"ip", s.ip},
       {"port", s.port},
       {"url_base", s.url_base},
       {"sessions", s.sessions},
       {"revision", s.revision},
       {"publication", s.publication}};
}

void from_json(const nlohmann::json& j, Statut& s) {
  s.actif = champ(j, "actif") == true;
  s.ip = texte_ou(champ(j, "ip"));
  const auto port = entier_positif(champ(j, "port")).value_or(0);
  // A port above 65535 reads as 0 instead of being truncated. For example, 70000 gives 0, not
  // 4464.
  s.port = port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
  s.url_base = texte_ou(champ(j, "url_base"));
  s.sessions = liste<Session>(champ(j, "sessions"));
  s.revision = static_cast<std::uint64_t>(entier_positif(champ(j, "revision")).value_or(0));
  s.publication = texte_ou(champ(j, "publication"));
}

void to_json(nlohmann::json& j, const ModificationsTirees& m) {
  j = {{"mutations", m.mutations},
       {"comptes_maj", m.comptes_maj},
       {"invitations_maj", m.invitations_maj},
       {"sessions", m.sessions},
       {"revision", m.revision}};
}

void from_json(const nlohmann::json& j, ModificationsTirees& m) {
  m.mutations = liste<Mutation>(champ(j, "mutations"));
  m.comptes_maj = champ(j, "comptes_maj");
  m.invitations_maj = champ(j, "invitations_maj");
  m.sessions = liste<Session>(champ(j, "sessions"));
  m.revision = static_cast<std::uint64_t>(entier_positif(champ(j, "revision")).value_or(0));
}

// Starts from the public form and removes "token", so a raw token never reaches the file. The
// digest and protocol fields are added back. premiere_revision_servie is not written, so it starts
// empty after a restart.
void to_json(nlohmann::json& j, const EtatSauvegarde& e) {
  auto sessions = nlohmann::json::array();
  for (const auto& session : e.sessions) {
    nlohmann::json ecrite = session;
    ecrite.erase("token");
    ecrite["empreinte_jeton"] = session.empreinte;
    ecrite["appareil"] = session.appareil;
    ecrite["canal"] = session.canal;
    ecrite["compteur_recu"] = session.compteur_recu;
    sessions.push_back(std::move(ecrite));
  }
  j = {{"sessions", std::move(sessions)},
       {"applied_op_uuids", e.applied_op_uuids},
       {"revision", e.revision},
       {"secret_sels", e.secret_sels},
       {"appareils", e.appareils}};
}

void from_json(const nlohmann::json& j, EtatSauvegarde& e) {
  e.sessions = liste<Session>(champ(j, "sessions"));
  // Cleared first because the target may already hold ids. Entries that are not strings are
  // skipped.
  e.applied_op_uuids.clear();
  for (const auto& id : champ(j, "applied_op_uuids")) {
    if (id.is_string()) e.applied_op_uuids.push_back(id.get<std::string>());
  }
  e.revision = static_cast<std::uint64_t>(entier_positif(champ(j, "revision")).value_or(0));
  e.secret_sels = texte_ou(champ(j, "secret_sels"));
  e.appareils.clear();
  for (auto& appareil : liste<Appareil>(champ(j, "appareils"))) {
    // Only devices with an id and a key of exactly OCTETS_CLE bytes are kept. An entry with bad
    // hex ends with an empty key and is dropped here.
    if (!appareil.id.empty() && appareil.cle.size() == OCTETS_CLE) e.appareils.push_back(std::move(appareil));
  }
}

void to_json(nlohmann::json& j, const Refus& r) {
  j = {{"ok", false}, {"erreur", r.erreur}};
  if (r.code) j["code"] = *r.code;
}

void from_json(const nlohmann::json& j, Refus& r) {
  const auto* code = champ(j, "code").get_ptr<const std::string*>();
  // A code that is not text leaves code absent. Text goes through code_refus, whose result becomes
  // the code as it is.
  r.code = code != nullptr ? code_refus(*code) : std::nullopt;
  r.erreur = texte_ou(champ(j, "erreur"));
}

}  // namespace korvel::lan
