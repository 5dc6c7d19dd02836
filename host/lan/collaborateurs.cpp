#include "lan/collaborateurs.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "lan/chiffrement.hpp"
#include "lan/fiches_suivies.hpp"
#include "lan/noms_communs.hpp"
#include "lan/protocole_telephones.hpp"
#include "lan/regles_loyers.hpp"
#include "lan/requete_http.hpp"

namespace korvel::lan {

namespace {

using nlohmann::json;

ReponseApi refus(int statut, CodeRefus code, std::string message) {
  return {statut, Refus{code, std::move(message)}, false};
}

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string rogner(const std::string& texte) {
  std::size_t debut = 0;
  std::size_t fin = texte.size();
  while (debut < fin && blanc(texte[debut])) ++debut;
  while (fin > debut && blanc(texte[fin - 1])) --fin;
  return texte.substr(debut, fin - debut);
}

std::string minuscules(std::string texte) {
  for (auto& c : texte) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return texte;
}

std::string texte_corps(const json& corps, const char* cle) { return texte_ou(champ(corps, cle)); }

/** The first account whose identifiant, lower-cased, is `identifiant` (already lower-cased). */
template <class Json>
Json* compte_par_identifiant(Json& comptes, const std::string& identifiant) {
  if (!comptes.is_array()) return nullptr;
  for (auto& compte : comptes) {
    const auto& valeur = champ(compte, "identifiant");
    if (valeur.is_string() && minuscules(valeur.template get<std::string>()) == identifiant) return &compte;
  }
  return nullptr;
}

json* compte_par_id(json& comptes, const json& id) {
  if (!comptes.is_array() || id.is_null()) return nullptr;
  for (auto& compte : comptes) {
    if (champ(compte, "id") == id) return &compte;
  }
  return nullptr;
}

bool est_actif(const json& compte) { return champ(compte, "actif") == true; }

/** Cuts a text to its first `n` characters (UTF-8 code points). */
std::string premiers_caracteres(const std::string& texte, std::size_t n) {
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80) {
      if (caracteres == n) return texte.substr(0, i);
      ++caracteres;
    }
  }
  return texte;
}

std::size_t nombre_caracteres(const std::string& texte) {
  return static_cast<std::size_t>(
      std::count_if(texte.begin(), texte.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

/** What a role may do; unknown roles, an empty one and a missing one only read. */
enum class Droits { lecture, ecriture, suppression };

Droits droits_du_role(const json& role) {
  const auto texte = texte_ou(role);
  if (texte == "proprietaire" || texte == "gestionnaire") return Droits::suppression;
  if (texte == "operateur") return Droits::ecriture;
  return Droits::lecture;
}

/** The record of `table` with that id, null when there is none. */
const json* fiche_stockee(EtatPartage& etat, const std::string& table, const std::string& id) {
  const auto position_table = etat.tables.find(table);
  if (position_table == etat.tables.end() || !position_table->second.is_array()) return nullptr;
  auto& liste = position_table->second.get_ref<json::array_t&>();
  const auto& positions = positions_table(etat, table, liste);
  const auto trouve = positions.find(id);
  return trouve == positions.end() ? nullptr : &liste[trouve->second];
}

/** Keeps at most SESSIONS_PAR_COMPTE_MAX sessions per account, dropping the oldest. */
void borner_sessions_par_compte(EtatPartage& etat) {
  if (etat.sessions.size() <= SESSIONS_PAR_COMPTE_MAX) return;
  std::map<std::string, std::size_t> par_compte;
  for (const auto& s : etat.sessions) ++par_compte[s.compte_id.dump()];
  for (auto& [compte, nombre] : par_compte) {
    // Sessions are appended at login, so the first ones of an account are its oldest.
    for (auto it = etat.sessions.begin(); nombre > SESSIONS_PAR_COMPTE_MAX && it != etat.sessions.end();) {
      if (it->compte_id.dump() == compte) {
        it = etat.sessions.erase(it);
        --nombre;
      } else {
        ++it;
      }
    }
  }
}

/** The session behind a bearer token and a copy of its account, or the refusal. */
struct Verification {
  Session* session = nullptr;
  json compte;
  ReponseApi refus;
};

Verification verifier_session(EtatPartage& etat, const std::string& jeton, std::int64_t maintenant) {
  Verification resultat;
  if (jeton.empty()) {
    resultat.refus = refus(401, CodeRefus::jeton_manquant, "Jeton de session manquant.");
    return resultat;
  }
  const auto empreinte = empreinte_jeton(jeton);
  const auto position = std::find_if(etat.sessions.begin(), etat.sessions.end(), [&](const Session& s) {
    return !s.empreinte.empty() && egal_temps_constant(s.empreinte, empreinte);
  });
  if (position == etat.sessions.end()) {
    resultat.refus = refus(401, CodeRefus::session_invalide, "Session inconnue ou expirée.");
    return resultat;
  }
  Session& session = *position;
  if (session.revoquee) {
    resultat.refus = refus(401, CodeRefus::session_revoquee, "Session révoquée par le Propriétaire.");
    return resultat;
  }
  if (session.expire_le_ms.value_or(0) < maintenant) {
    session.revoquee = true;
    resultat.refus = refus(401, CodeRefus::session_expiree, "Session expirée (durée maximale de 24 heures atteinte).");
    return resultat;
  }
  if (std::max<std::int64_t>(0, maintenant - session.derniere_activite_ms.value_or(maintenant)) >
      INACTIVITE_SESSION_MS) {
    session.revoquee = true;
    resultat.refus = refus(401, CodeRefus::session_inactive, "Session expirée après 5 minutes d'inactivité.");
    return resultat;
  }
  const json* compte = compte_par_id(etat.comptes, session.compte_id);
  if (compte == nullptr) {
    resultat.refus = refus(401, CodeRefus::compte_introuvable, "Compte collaborateur introuvable.");
    return resultat;
  }
  if (!est_actif(*compte)) {
    session.revoquee = true;
    resultat.refus = refus(401, CodeRefus::compte_revoque, "Ce compte a été révoqué par le Propriétaire.");
    return resultat;
  }
  session.derniere_activite_ms = maintenant;
  // Rights follow the account as the latest snapshot has it, not as it was at login.
  session.role = texte_ou(champ(*compte, "role"), "operateur");
  resultat.session = &session;
  resultat.compte = *compte;
  return resultat;
}

void retirer_tombstones(json& tombstones, const std::string& table, const std::string& id) {
  if (!tombstones.is_array()) {
    tombstones = json::array();
    return;
  }
  auto& liste = tombstones.get_ref<json::array_t&>();
  std::erase_if(liste, [&](const json& t) { return texte_egal(t, "table", table) && texte_egal(t, "id", id); });
}

void noter_operation(EtatPartage& etat, const std::string& op_uuid) {
  etat.applied_op_uuids.push_back(op_uuid);
  while (etat.applied_op_uuids.size() > OPERATIONS_APPLIQUEES_MAX) etat.applied_op_uuids.pop_front();
}

/**
 * Records a failed credential check; from the fifth in a row the logins wait. A client address
 * waits twice as long at each further failure; an account always waits the initial delay, so that
 * its real user gets through once it is over even while a stranger keeps failing (that stranger's
 * own address waits longer and longer).
 */
void noter_echec(TentativesConnexion& tentatives, std::int64_t maintenant, bool croissant) {
  ++tentatives.echecs;
  if (tentatives.echecs < ECHECS_AVANT_BLOCAGE) return;
  std::int64_t attente = BLOCAGE_INITIAL_MS;
  for (int i = ECHECS_AVANT_BLOCAGE; croissant && i < tentatives.echecs && attente < BLOCAGE_MAX_MS; ++i) attente *= 2;
  tentatives.bloque_jusqua_ms = maintenant + std::min(attente, BLOCAGE_MAX_MS);
}

/** Keeps a per-address table bounded: addresses that are not waiting are forgotten first. */
TentativesConnexion& tentatives_adresse(std::map<std::string, TentativesConnexion>& table, const std::string& adresse,
                                        std::int64_t maintenant) {
  if (table.size() >= ADRESSES_SUIVIES_MAX && !table.contains(adresse)) {
    std::erase_if(table, [&](const auto& e) { return e.second.bloque_jusqua_ms <= maintenant; });
    if (table.size() >= ADRESSES_SUIVIES_MAX) table.erase(table.begin());
  }
  return table[adresse];
}

/** Counts the bytes a value takes as compact JSON and stops the writing once past `maximum`. */
class CompteurOctets final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  struct Depasse {};
  explicit CompteurOctets(std::size_t maximum) : maximum_(maximum) {}
  void write_character(char /*c*/) override { ajouter(1); }
  void write_characters(const char* /*s*/, std::size_t n) override { ajouter(n); }

 private:
  void ajouter(std::size_t n) {
    total_ += n;
    if (total_ > maximum_) throw Depasse{};
  }
  std::size_t maximum_;
  std::size_t total_ = 0;
};

/** True when `valeur` written as compact JSON takes at most `maximum` bytes; stops counting past it. */
bool taille_au_plus(const json& valeur, std::size_t maximum) {
  try {
    nlohmann::detail::serializer<json> ecriture(std::make_shared<CompteurOctets>(maximum), ' ',
                                                json::error_handler_t::replace);
    ecriture.dump(valeur, false, false, 0);
  } catch (const CompteurOctets::Depasse&) {
    return false;
  }
  return true;
}

/** True when `valeur` holds objects and arrays at most `niveaux` deep, itself included. */
bool profondeur_au_plus(const json& valeur, std::size_t niveaux) {
  if (!valeur.is_structured()) return true;
  if (niveaux == 0) return false;
  return std::all_of(valeur.begin(), valeur.end(), [&](const json& e) { return profondeur_au_plus(e, niveaux - 1); });
}

/**
 * A record from a phone stays within what a form produces, with room to spare: one far larger
 * would hold the shared state while it is stored and the owner's window while it is pulled.
 */
std::optional<ReponseApi> refus_limites(const json& record) {
  // The size first: it stops early, while the depth would visit a whole oversized record.
  if (!taille_au_plus(record, TAILLE_ENREGISTREMENT_MAX)) {
    return refus(
        413, CodeRefus::enregistrement_trop_volumineux,
        "Enregistrement trop volumineux (" + std::to_string(TAILLE_ENREGISTREMENT_MAX / 1024) + " Kio au plus).");
  }
  if (!profondeur_au_plus(record, PROFONDEUR_ENREGISTREMENT_MAX)) {
    return refus(
        400, CodeRefus::enregistrement_trop_imbrique,
        "Enregistrement trop imbriqué (" + std::to_string(PROFONDEUR_ENREGISTREMENT_MAX) + " niveaux au plus).");
  }
  return std::nullopt;
}

constexpr std::size_t OCTETS_SECRET_INVITATION = 16;

/** What a login's sealed envelope established: the device, its key and account, the challenge. */
struct ConnexionAppareil {
  std::string appareil;
  std::string defi;
  std::string cle;
  json compte_id;
};

/** A device id as phones draw it: 32 lowercase hexadecimal digits. */
bool appareil_valide(std::string_view id) {
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

const Appareil* appareil_par_id(const EtatPartage& etat, std::string_view id) {
  const auto position =
      std::find_if(etat.appareils.begin(), etat.appareils.end(), [&](const Appareil& a) { return a.id == id; });
  return position == etat.appareils.end() ? nullptr : &*position;
}

/** The refusal of a throttled attempt, with the wait rounded up to whole seconds. */
ReponseApi refus_attente(const std::string& debut, std::int64_t bloque_jusqua, std::int64_t maintenant) {
  const auto secondes = (bloque_jusqua - maintenant + 999) / 1000;
  return refus(403, CodeRefus::trop_de_tentatives, debut + std::to_string(secondes) + " s.");
}

}  // namespace

bool oublier_sessions_terminees(EtatPartage& etat, std::int64_t maintenant) {
  const auto avant = etat.sessions.size();
  std::erase_if(etat.sessions, [&](const Session& s) {
    if (session_active(s, maintenant)) return false;
    const auto derniere = std::max(s.derniere_activite_ms.value_or(s.cree_le_ms), s.cree_le_ms);
    return maintenant - derniere > CONSERVATION_SESSION_MS;
  });
  return etat.sessions.size() != avant;
}

bool session_active(const Session& session, std::int64_t maintenant) {
  return !session.revoquee && session.expire_le_ms && *session.expire_le_ms > maintenant &&
         std::max<std::int64_t>(0, maintenant - session.derniere_activite_ms.value_or(maintenant)) <=
             INACTIVITE_SESSION_MS;
}

json vue_publique(const json& compte) {
  json vue = compte.is_object() ? compte : json::object();
  vue["sel_hex"] = "";
  vue["pin_hash_hex"] = "";
  vue["mot_de_passe_hash_hex"] = "";
  return vue;
}

ReponseApi info(const EtatPartage& etat) {
  return {200,
          {{"mode_principal", true},
           {"app_nom", etat.app_nom},
           {"app_version", etat.app_version},
           {"structure_nom", texte_ou(champ(etat.structure, "nomOrganisme"), "Mon Entreprise")},
           {"revision", etat.revision}},
          false};
}

namespace {

/** The join itself, once the throttle let the attempt through. */
ReponseApi evaluer_invitation(EtatPartage& etat, const json& corps, std::int64_t maintenant) {
  const auto code = rogner(texte_corps(corps, "code"));
  json* invitation = nullptr;
  if (etat.invitations.is_array()) {
    for (auto& candidate : etat.invitations) {
      if (champ(candidate, "code") == code) {
        invitation = &candidate;
        break;
      }
    }
  }
  if (invitation == nullptr) {
    return refus(404, CodeRefus::invitation_introuvable, "Code d'invitation introuvable sur l'appareil maître.");
  }
  // Only a phone that opened the invitation's link knows its secret (the link's fragment, never
  // sent): the device key derived from it seals the request, and nobody else can join with it.
  const auto appareil = texte_corps(corps, "appareil");
  const auto secret = depuis_hex(texte_ou(champ(*invitation, "secret_hex")));
  const auto boite = depuis_hex(texte_corps(corps, "boite_hex"));
  std::string cle;
  if (secret && secret->size() == OCTETS_SECRET_INVITATION && appareil_valide(appareil) && boite) {
    cle = cle_appareil(*secret, code, appareil);
  }
  if (cle.empty() || !ouvrir_aleatoire(cle_derivee(cle, libelles::rejoindre), contextes::rejoindre, *boite)) {
    return refus(401, CodeRefus::invitation_sans_cle, std::string(MESSAGE_INVITATION_SANS_CLE));
  }
  const auto statut = texte_ou(champ(*invitation, "statut"));
  if (statut == "consommee") return refus(400, CodeRefus::invitation_utilisee, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return refus(400, CodeRefus::invitation_annulee, "Cette invitation a été annulée.");
  const auto expiration = entier_positif(champ(*invitation, "expire_le_ms"));
  if (expiration && *expiration > 0 && *expiration < maintenant) {
    (*invitation)["statut"] = "expiree";
    etat.statuts_invitations[code] = "expiree";
    etat.invitations_modifiees = true;
    return refus(400, CodeRefus::invitation_expiree,
                 "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const auto& collaborateur_id = champ(*invitation, "collaborateur_id");
  const auto& identifiant_invite = champ(*invitation, "identifiant");
  const json* compte = nullptr;
  if (etat.comptes.is_array()) {
    for (const auto& candidat : etat.comptes) {
      const auto& id = champ(candidat, "id");
      const auto& identifiant = champ(candidat, "identifiant");
      if ((!collaborateur_id.is_null() && id == collaborateur_id) ||
          (identifiant.is_string() && identifiant_invite.is_string() &&
           minuscules(identifiant.get<std::string>()) == minuscules(identifiant_invite.get<std::string>()))) {
        compte = &candidat;
        break;
      }
    }
  }
  if (compte == nullptr) return refus(404, CodeRefus::compte_introuvable, "Compte collaborateur associé introuvable.");
  if (!est_actif(*compte)) return refus(403, CodeRefus::compte_revoque, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  etat.statuts_invitations[code] = "reservee";
  etat.invitations_modifiees = true;
  // The device is known from now on; the same id joining again takes its new key.
  std::erase_if(etat.appareils, [&](const Appareil& a) { return a.id == appareil; });
  etat.appareils.push_back({appareil, cle, champ(*compte, "id"), maintenant});
  if (etat.appareils.size() > APPAREILS_MAX) etat.appareils.erase(etat.appareils.begin());
  const auto& mot_de_passe = champ(*compte, "mot_de_passe_hash_hex");
  const auto& premier = champ(*compte, "premier_acces");
  ReponseApi reponse{
      200,
      ReponseRejoindre{champ(*compte, "identifiant"), champ(*compte, "nom_complet"),
                       texte_ou(champ(*compte, "role"), "operateur"), premier.is_boolean() && premier.get<bool>(),
                       mot_de_passe.is_string() && !mot_de_passe.get<std::string>().empty()},
      true};
  reponse.cle_reponse = cle_derivee(cle, libelles::rejoindre);
  reponse.contexte_reponse = contextes::rejoindre_reponse;
  return reponse;
}

}  // namespace

ReponseApi rejoindre(EtatPartage& etat, const json& corps, std::int64_t maintenant, const std::string& adresse) {
  // A held-back address is refused before its code is even looked up, so that waiting out the
  // refusals is the only way on, whatever code it sends.
  auto& fenetre = etat.echecs_rejoindre;
  while (!fenetre.empty() && fenetre.front() <= maintenant - FENETRE_REJOINDRE_MS) fenetre.pop_front();
  auto& par_adresse = tentatives_adresse(etat.tentatives_rejoindre, adresse, maintenant);
  if (par_adresse.bloque_jusqua_ms > maintenant) {
    return refus_attente("Trop de tentatives : réessayez dans ", par_adresse.bloque_jusqua_ms, maintenant);
  }
  // Many failures of all addresses together never stop a right code: strangers could then keep
  // every invitation out. They make each failing address wait from its first failure instead, so
  // that guesses spread over many addresses still cost one wait per guess and address.
  const bool sous_pression = fenetre.size() >= ECHECS_REJOINDRE_PAR_FENETRE;
  auto reponse = evaluer_invitation(etat, corps, maintenant);
  if (reponse.code == 200) {
    etat.tentatives_rejoindre.erase(adresse);
    return reponse;
  }
  // Every refusal counts: a used, cancelled or expired code also tells that it exists.
  if (sous_pression) par_adresse.echecs = std::max(par_adresse.echecs, ECHECS_AVANT_BLOCAGE - 1);
  noter_echec(par_adresse, maintenant, true);
  fenetre.push_back(maintenant);
  while (fenetre.size() > ECHECS_REJOINDRE_PAR_FENETRE) fenetre.pop_front();
  if (sous_pression) {
    // One answer for every refused code meanwhile: it tells neither whether the code exists nor
    // anything but the wait.
    return refus_attente("Trop de tentatives : réessayez dans ", par_adresse.bloque_jusqua_ms, maintenant);
  }
  return reponse;
}

namespace {

/** The login once its sealed body opened: throttle, proof, first access, session. */
ReponseApi connecter_appareil(EtatPartage& etat, const DemandeConnexion& demande, std::int64_t maintenant,
                              const std::string& adresse, const ConnexionAppareil& connexion) {
  const auto identifiant = minuscules(rogner(demande.identifiant));
  const auto code_invite = rogner(demande.code_invite);
  const auto& nouveau_sel = demande.nouveau_sel_hex;
  const auto& nouveau_pin = demande.nouveau_pin_hash_hex;
  const auto& nouveau_mdp = demande.nouveau_mdp_hash_hex;
  const auto device_label = demande.device_label ? premiers_caracteres(*demande.device_label, LIBELLE_APPAREIL_MAX)
                                                 : "Appareil collaborateur";

  // A six-digit PIN would otherwise be open to guessing from anyone on the network, and the
  // identifiers to listing: an address held back waits whatever it sends.
  auto& par_adresse = tentatives_adresse(etat.tentatives_adresses, adresse, maintenant);
  json* compte = compte_par_identifiant(etat.comptes, identifiant);
  auto bloque_jusqua = par_adresse.bloque_jusqua_ms;
  if (compte != nullptr) {
    if (const auto position = etat.tentatives.find(champ(*compte, "id").dump()); position != etat.tentatives.end()) {
      bloque_jusqua = std::max(bloque_jusqua, position->second.bloque_jusqua_ms);
    }
  }
  if (bloque_jusqua > maintenant) {
    return refus_attente("Trop de tentatives de connexion : réessayez dans ", bloque_jusqua, maintenant);
  }
  // A device logs in to the account its invitation named, and to no other.
  if (compte == nullptr || champ(*compte, "id") != connexion.compte_id) {
    noter_echec(par_adresse, maintenant, true);
    return refus(401, CodeRefus::identifiant_introuvable, "Identifiant introuvable sur l'appareil maître.");
  }
  if (!est_actif(*compte)) {
    return refus(403, CodeRefus::compte_revoque, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  const auto cle_compte = champ(*compte, "id").dump();
  auto& par_compte = etat.tentatives[cle_compte];
  // One proof covers both secrets, so a failure of either gets the same answer and the PIN cannot
  // be guessed apart from the password. The digests themselves never cross the Wi-Fi: the proof
  // is an HMAC of this login's challenge keyed by them and the device key.
  const auto pin_attendu = texte_ou(champ(*compte, "pin_hash_hex"));
  const auto attendue = preuve_connexion(connexion.cle, pin_attendu, texte_ou(champ(*compte, "mot_de_passe_hash_hex")),
                                         connexion.defi, connexion.appareil, identifiant);
  if (pin_attendu.empty() || !egal_temps_constant(demande.preuve, attendue)) {
    noter_echec(par_compte, maintenant, false);
    noter_echec(par_adresse, maintenant, true);
    return refus(401, CodeRefus::identifiants_incorrects, "Code PIN ou mot de passe incorrect.");
  }
  etat.tentatives.erase(cle_compte);
  etat.tentatives_adresses.erase(adresse);

  if (champ(*compte, "premier_acces") == true) {
    if (nouveau_sel.empty() || nouveau_pin.empty() || nouveau_mdp.empty()) {
      return refus(400, CodeRefus::premier_acces_incomplet,
                   "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre "
                   "nouveau PIN à 6 chiffres.");
    }
    (*compte)["sel_hex"] = nouveau_sel;
    (*compte)["pin_hash_hex"] = nouveau_pin;
    (*compte)["mot_de_passe_hash_hex"] = nouveau_mdp;
    (*compte)["premier_acces"] = false;
    etat.comptes_personnalises[cle_compte] = {{"sel_hex", nouveau_sel},
                                              {"pin_hash_hex", nouveau_pin},
                                              {"mot_de_passe_hash_hex", nouveau_mdp},
                                              {"premier_acces", false}};
    etat.comptes_modifies = true;
  }
  if (!code_invite.empty() && etat.invitations.is_array()) {
    for (auto& invitation : etat.invitations) {
      if (champ(invitation, "code") == code_invite && champ(invitation, "statut") != "consommee") {
        invitation["statut"] = "consommee";
        etat.statuts_invitations[code_invite] = "consommee";
        etat.invitations_modifiees = true;
      }
    }
  }

  Session session;
  session.token = nouveau_jeton(maintenant);
  session.empreinte = empreinte_jeton(session.token);
  session.compte_id = champ(*compte, "id");
  session.identifiant = champ(*compte, "identifiant");
  session.nom_complet = champ(*compte, "nom_complet");
  session.role = texte_ou(champ(*compte, "role"), "operateur");
  session.device_label = device_label;
  session.cree_le_ms = maintenant;
  session.derniere_activite_ms = maintenant;
  session.expire_le_ms = maintenant + DUREE_SESSION_MS;
  session.revoquee = false;
  session.appareil = connexion.appareil;
  session.canal = connexion.defi;
  const auto jeton = session.token;
  etat.sessions.push_back(std::move(session));
  (void)oublier_sessions_terminees(etat, maintenant);
  borner_sessions_par_compte(etat);
  return {200, ReponseConnexion{jeton, connexion.defi, vue_publique(*compte), etat.structure, etat.revision}, true};
}

}  // namespace

ReponseApi demander_defi(EtatPartage& etat, const std::string& appareil, std::int64_t maintenant,
                         const std::string& adresse) {
  // Asked as a salt used to be: an address held back from logging in waits here too.
  if (const auto connexions = etat.tentatives_adresses.find(adresse);
      connexions != etat.tentatives_adresses.end() && connexions->second.bloque_jusqua_ms > maintenant) {
    return refus_attente("Trop de tentatives de connexion : réessayez dans ", connexions->second.bloque_jusqua_ms,
                         maintenant);
  }
  const Appareil* connu = appareil_par_id(etat, appareil);
  if (connu == nullptr) {
    noter_echec(tentatives_adresse(etat.tentatives_adresses, adresse, maintenant), maintenant, true);
    return refus(401, CodeRefus::appareil_inconnu, std::string(MESSAGE_APPAREIL_INCONNU));
  }
  json* compte = compte_par_id(etat.comptes, connu->compte_id);
  if (compte == nullptr) return refus(401, CodeRefus::appareil_inconnu, std::string(MESSAGE_APPAREIL_INCONNU));
  if (!est_actif(*compte)) {
    return refus(403, CodeRefus::compte_revoque, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  std::erase_if(etat.defis, [&](const EtatPartage::Defi& d) { return d.expire_le_ms < maintenant; });
  const auto defi = en_hex(octets_aleatoires(16));
  etat.defis.push_back({defi, appareil, maintenant + DUREE_DEFI_MS});
  while (etat.defis.size() > DEFIS_MAX) etat.defis.pop_front();
  const auto& mot_de_passe = champ(*compte, "mot_de_passe_hash_hex");
  const auto& premier = champ(*compte, "premier_acces");
  // The salt travels sealed for this device only.
  ReponseApi reponse{200,
                     ReponseDefi{defi, champ(*compte, "identifiant"), champ(*compte, "nom_complet"),
                                 texte_ou(champ(*compte, "sel_hex")),
                                 mot_de_passe.is_string() && !mot_de_passe.get<std::string>().empty(),
                                 premier.is_boolean() && premier.get<bool>()},
                     false};
  reponse.cle_reponse = cle_derivee(connu->cle, libelles::defi);
  reponse.contexte_reponse = contextes::defi;
  return reponse;
}

ReponseApi connecter(EtatPartage& etat, const json& corps, std::int64_t maintenant, const std::string& adresse) {
  // The challenge is spent whatever follows: a recorded login never passes twice.
  const auto appareil = texte_corps(corps, "appareil");
  const auto defi = texte_corps(corps, "defi");
  const auto position = std::find_if(etat.defis.begin(), etat.defis.end(), [&](const EtatPartage::Defi& d) {
    return d.appareil == appareil && egal_temps_constant(d.valeur, defi);
  });
  if (position == etat.defis.end() || position->expire_le_ms < maintenant) {
    if (position != etat.defis.end()) etat.defis.erase(position);
    return refus(401, CodeRefus::defi_invalide, std::string(MESSAGE_DEFI_INVALIDE));
  }
  etat.defis.erase(position);
  const Appareil* connu = appareil_par_id(etat, appareil);
  const auto boite = depuis_hex(texte_corps(corps, "boite_hex"));
  if (connu == nullptr) return refus(401, CodeRefus::appareil_inconnu, std::string(MESSAGE_APPAREIL_INCONNU));
  const auto cle_connexion = cle_derivee(connu->cle, libelles::connexion, depuis_hex(defi).value_or(std::string()));
  const auto clair = boite ? ouvrir_aleatoire(cle_connexion, contextes::connexion, *boite) : std::nullopt;
  if (!clair) return refus(401, CodeRefus::message_refuse, std::string(MESSAGE_MESSAGE_REFUSE));
  const auto cle_appareil_connu = connu->cle;
  const auto compte_appareil = connu->compte_id;
  const auto ouvert = json::parse(*clair, nullptr, false);
  auto reponse = connecter_appareil(etat, (ouvert.is_object() ? ouvert : json::object()).get<DemandeConnexion>(),
                                    maintenant, adresse, {appareil, defi, cle_appareil_connu, compte_appareil});
  reponse.cle_reponse = cle_connexion;
  reponse.contexte_reponse = contextes::connexion_reponse;
  return reponse;
}

ReponseApi deconnecter(EtatPartage& etat, const std::string& jeton) {
  // The state file is written only when a session actually ended here.
  bool change = false;
  if (!jeton.empty()) {
    const auto empreinte = empreinte_jeton(jeton);
    for (auto& session : etat.sessions) {
      if (!session.revoquee && !session.empreinte.empty() && egal_temps_constant(session.empreinte, empreinte)) {
        session.revoquee = true;
        change = true;
      }
    }
  }
  return {200, {{"ok", true}}, change};
}

std::optional<CanalOuvert> cle_canal(const EtatPartage& etat, std::string_view canal, std::uint64_t compteur) {
  const auto session = std::find_if(etat.sessions.begin(), etat.sessions.end(),
                                    [&](const Session& s) { return !s.canal.empty() && s.canal == canal; });
  if (session == etat.sessions.end() || compteur <= session->compteur_recu) return std::nullopt;
  const Appareil* appareil = appareil_par_id(etat, session->appareil);
  const auto defi = depuis_hex(session->canal);
  if (appareil == nullptr || !defi) return std::nullopt;
  return CanalOuvert{appareil->cle, *defi, etat.epoque};
}

bool accepter_sur_canal(EtatPartage& etat, std::string_view canal, std::uint64_t compteur, const std::string& jeton,
                        std::string_view cle_appareil) {
  const auto session = std::find_if(etat.sessions.begin(), etat.sessions.end(),
                                    [&](const Session& s) { return !s.canal.empty() && s.canal == canal; });
  if (session == etat.sessions.end() || compteur <= session->compteur_recu) return false;
  const Appareil* appareil = appareil_par_id(etat, session->appareil);
  if (appareil == nullptr || appareil->cle != cle_appareil) return false;
  // Another session's token inside this channel is refused: each phone speaks for itself only.
  if (session->empreinte.empty() || !egal_temps_constant(session->empreinte, empreinte_jeton(jeton))) return false;
  session->compteur_recu = compteur;
  return true;
}

std::string etiquette_snapshot(const EtatPartage& etat, const json& compte) {
  const auto vue = vue_publique(compte).dump(-1, ' ', false, json::error_handler_t::replace);
  const auto h = siphash13(etat.cle_etiquettes, vue);
  constexpr std::string_view CHIFFRES = "0123456789abcdef";
  std::string etiquette = "\"" + std::to_string(etat.revision) + "-";
  for (int decalage = 60; decalage >= 0; decalage -= 4) etiquette += CHIFFRES[(h >> decalage) & 0xFU];
  etiquette += '"';
  return etiquette;
}

ReponseApi lire_snapshot(EtatPartage& etat, const std::string& jeton, std::int64_t maintenant,
                         std::string_view etiquettes_connues, std::optional<std::uint64_t> depuis) {
  auto verification = verifier_session(etat, jeton, maintenant);
  if (verification.session == nullptr) return verification.refus;
  auto etiquette = etiquette_snapshot(etat, verification.compte);
  if (!etiquettes_connues.empty() && etiquette_connue(etiquettes_connues, etiquette)) {
    ReponseApi inchange(304, nullptr, false);
    inchange.texte = std::string();
    inchange.en_tetes.emplace_back("ETag", std::move(etiquette));
    return inchange;
  }
  json entete = {{"ok", true},
                 {"revision", etat.revision},
                 {"structure", etat.structure},
                 {"compte", vue_publique(verification.compte)},
                 {"tombstones", etat.tombstones}};
  // A phone that holds the tables of an earlier revision receives only what changed since; the
  // "depuis" member tells it to lay them over its copy.
  // Only a revision this process served the session can be vouched for: after a restart the
  // revisions of the earlier process may be reused for other content.
  auto& servie = verification.session->premiere_revision_servie;
  std::optional<std::string> changes;
  if (depuis && servie && *depuis >= *servie) changes = membres_changes_depuis(etat, *depuis);
  if (!servie) servie = etat.revision;
  if (changes) entete["depuis"] = *depuis;
  std::string texte = entete.dump(-1, ' ', false, json::error_handler_t::replace);
  texte.pop_back();  // the closing brace, put back after the tables
  texte += ',';
  if (changes) {
    texte += *changes;
  } else {
    // The tables are written straight from the state rather than copied first: with tens of
    // thousands of records the copy would cost as much as the writing.
    texte += R"("tables":{)";
    bool premiere = true;
    for (const auto& [nom, enregistrements] : etat.tables) {
      if (!premiere) texte += ',';
      premiere = false;
      texte += json(nom).dump(-1, ' ', false, json::error_handler_t::replace);
      texte += ':';
      texte += enregistrements.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    texte += '}';
  }
  texte += '}';
  ReponseApi reponse;
  reponse.texte = std::move(texte);
  reponse.en_tetes.emplace_back("ETag", std::move(etiquette));
  return reponse;
}

std::optional<ReponseApi> refus_enregistrement(const json& corps) {
  const auto& record = champ(corps, "record");
  if (record.is_null()) return std::nullopt;
  return refus_limites(record);
}

ReponseApi muter(EtatPartage& etat, const std::string& jeton, json corps, std::int64_t maintenant) {
  auto verification = verifier_session(etat, jeton, maintenant);
  if (verification.session == nullptr) return verification.refus;
  const Session& session = *verification.session;
  // The record is moved out rather than copied: this runs with the shared state locked, and a
  // record may be large.
  json record;
  if (corps.is_object()) {
    if (const auto position = corps.find("record"); position != corps.end()) record = std::move(*position);
  }
  auto demande = (corps.is_object() ? corps : json::object()).get<DemandeMutation>();
  demande.record = std::move(record);
  const auto droits = droits_du_role(champ(verification.compte, "role"));
  const auto utilisateur = texte_ou(session.identifiant, "collab");

  if (droits == Droits::lecture) {
    return refus(403, CodeRefus::role_lecture_seule, "Rôle Lecteur : accès strictement en lecture seule.");
  }
  // Leases, payments and owners' operations have rules of their own by role and by the payment's state.
  const bool gere_loyers = droits == Droits::suppression;
  const auto refuser_loyers = [&](const json* stocke, const json& envoye) -> std::optional<ReponseApi> {
    auto refus_loyer = refus_loyers(demande.table, gere_loyers, demande.type, stocke, envoye);
    if (!refus_loyer) return std::nullopt;
    return refus(refus_loyer->statut, refus_loyer->code, std::move(refus_loyer->message));
  };
  // An Opérateur learns that leases and owners' operations are not theirs, and every role that
  // issued documents are the owner's computer's, whatever the operation.
  if (((demande.table == TABLE_BAUX || demande.table == TABLE_OPERATIONS_PROPRIETAIRES) && !gere_loyers) ||
      demande.table == TABLE_DOCUMENTS) {
    if (auto refus_bail = refuser_loyers(nullptr, json())) return std::move(*refus_bail);
  }
  if (demande.type == "delete" && droits != Droits::suppression) {
    return refus(403, CodeRefus::role_suppression_refusee,
                 "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  if (demande.table.empty() || demande.op_uuid.empty()) {
    return refus(400, CodeRefus::mutation_incomplete, "Paramètres de mutation incomplets (table/op_uuid).");
  }
  // Operation ids are kept and written to the state file: a bounded length keeps both small.
  if (nombre_caracteres(demande.op_uuid) > OP_UUID_MAX) {
    return refus(400, CodeRefus::operation_trop_longue,
                 "Identifiant d'opération trop long (" + std::to_string(OP_UUID_MAX) + " caractères au plus).");
  }
  if (std::find(etat.applied_op_uuids.begin(), etat.applied_op_uuids.end(), demande.op_uuid) !=
      etat.applied_op_uuids.end()) {
    return {200, ReponseMutation{nullptr, etat.revision, true}, false};
  }
  // Only the module stores: never the principal's accounts, journal or settings.
  if (!etat.tables_autorisees.contains(demande.table)) {
    return refus(400, CodeRefus::table_inconnue, "Table inconnue sur l'appareil maître.");
  }
  const auto horodatage = iso_utc(maintenant);

  if (demande.type == "upsert") {
    if (!demande.record.is_object()) return refus(400, CodeRefus::enregistrement_manquant, "Enregistrement manquant.");
    if (auto refus_taille = refus_limites(demande.record)) return std::move(*refus_taille);
    json copie = std::move(demande.record);
    const auto& id = champ(copie, "id");
    if (!id.is_string() || id.get<std::string>().empty()) {
      return refus(400, CodeRefus::identifiant_enregistrement_manquant, "Identifiant d'enregistrement manquant.");
    }
    const auto id_texte = id.get<std::string>();
    auto& table = etat.tables[demande.table];
    if (!table.is_array()) {
      table = json::array();
      etat.positions.erase(demande.table);
    }
    auto& liste = table.get_ref<json::array_t&>();
    auto& positions = positions_table(etat, demande.table, liste);
    const auto trouve = positions.find(id_texte);
    json* existant = trouve == positions.end() ? nullptr : &liste[trouve->second];
    if (auto refus_loyer = refuser_loyers(existant, copie)) return std::move(*refus_loyer);
    imposer_etat(demande.table, gere_loyers, copie);
    std::int64_t version = 1;
    std::string cree_le = horodatage;
    // The example and training flags are the product's own: a change never sets them. A record
    // marked as an example leaves the totals and goes with "Effacer les exemples", without a
    // deletion marker: a way round the refusal of deletion to an operateur.
    bool est_exemple = false;
    if (existant != nullptr) {
      const auto stockee = entier_positif(champ(*existant, "version_enregistrement")).value_or(1);
      if (demande.base_version && !demande.force && *demande.base_version < stockee) {
        return {409, Conflit{*existant, etat.revision}, false};
      }
      const auto plus_grande = std::max(stockee, demande.base_version.value_or(0));
      // Saturates instead of overflowing on absurd versions.
      version = plus_grande == std::numeric_limits<std::int64_t>::max() ? plus_grande : plus_grande + 1;
      cree_le = texte_ou(champ(*existant, "cree_le"), horodatage);
      const auto& exemple = champ(*existant, "est_exemple");
      est_exemple = exemple.is_boolean() && exemple.get<bool>();
    }
    copie["version_enregistrement"] = version;
    copie["op_uuid"] = demande.op_uuid;
    copie["cree_le"] = cree_le;
    copie["modifie_le"] = horodatage;
    copie["est_exemple"] = est_exemple;
    copie["est_formation"] = false;
    ecrire_fiche(etat, demande.table, copie, etat.revision + 1);
    retirer_tombstones(etat.tombstones, demande.table, id_texte);
    noter_operation(etat, demande.op_uuid);
    etat.file_modifications.push_back({demande.op_uuid, "upsert", demande.table, copie, {}, utilisateur});
    ++etat.revision;
    return {200, ReponseMutation{std::move(copie), etat.revision, false}, true};
  }

  if (demande.type == "delete") {
    if (demande.id.empty()) {
      return refus(400, CodeRefus::identifiant_suppression_manquant, "Identifiant à supprimer manquant.");
    }
    if (auto refus_loyer = refuser_loyers(fiche_stockee(etat, demande.table, demande.id), json())) {
      return std::move(*refus_loyer);
    }
    retirer_fiche(etat, demande.table, demande.id, etat.revision + 1);
    retirer_tombstones(etat.tombstones, demande.table, demande.id);
    etat.tombstones.push_back(
        {{"table", demande.table}, {"id", demande.id}, {"deleted_at", horodatage}, {"deleted_by", utilisateur}});
    noter_operation(etat, demande.op_uuid);
    etat.file_modifications.push_back({demande.op_uuid, "delete", demande.table, nullptr, demande.id, utilisateur});
    ++etat.revision;
    return {200, ReponseMutation{nullptr, etat.revision, false}, true};
  }

  return refus(400, CodeRefus::type_mutation_inconnu, "Type de mutation inconnu.");
}

}  // namespace korvel::lan
