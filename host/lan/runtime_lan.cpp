/*
 * Runs the LAN server's lifecycle and guards the state it shares with the API handlers. One
 * recursive timed mutex protects the shared state, the publication name and its counter; a second
 * mutex orders start, stop and destruction; a background writer thread, woken through its own
 * mutex and condition variable, groups requests to persist the state file. The principal pushes
 * snapshots (full at start or later, or partial against the name of the last publication) and
 * pulls collaborators' accepted changes with `tirer`. API requests routed by `router_lan` reach
 * the state only through `traiter_api`, which locks it, forgets ended sessions, runs the operation
 * and signals a file write when something must last.
 */
#include "lan/runtime_lan.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "lan/fiches_suivies.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/noms_communs.hpp"
#include "lan/routeur_lan.hpp"
#include "lan/serveur_http.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::lan {

using nlohmann::json;

// Tried in this order by `sonder_adresse_locale`; the first that yields an announceable local
// address is the one used.
std::vector<std::string> cibles_sonde_par_defaut() {
  return {"192.168.1.1", "192.168.0.1", "192.168.137.1", "192.168.43.1", "10.0.0.1", "172.16.0.1", "1.1.1.1"};
}

bool adresse_annoncable(const std::string& adresse) {
  // Four decimal numbers of 0 to 255 only: no sign, no overflow, nothing after them.
  in_addr brute{};
  if (::inet_pton(AF_INET, adresse.c_str(), &brute) != 1) return false;
  const std::uint32_t hote = ntohl(brute.s_addr);
  const std::uint32_t a = hote >> 24;
  const std::uint32_t b = (hote >> 16) & 0xFFU;
  if (a == 127 || hote == 0) return false;
  return !(a == 169 && b == 254);
}

// Splits the variable on commas, lowercases ASCII letters and drops empty entries: "Pc.Local,,Tab"
// gives {"pc.local", "tab"}; unset gives an empty list.
std::vector<std::string> hotes_lan_environnement() {
  std::vector<std::string> hotes;
  const char* valeur = std::getenv("KORVEL_HOTES_LAN");
  if (valeur == nullptr) return hotes;
  std::string_view reste = valeur;
  while (!reste.empty()) {
    const auto virgule = reste.find(',');
    std::string nom(reste.substr(0, virgule));
    for (auto& c : nom) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!nom.empty()) hotes.push_back(std::move(nom));
    if (virgule == std::string_view::npos) break;
    reste.remove_prefix(virgule + 1);
  }
  return hotes;
}

bool hote_autorise(std::string_view hote, const std::vector<std::string>& supplementaires) {
  const auto port_valide = [](std::string_view port) {
    return port.empty() || (port.size() > 1 && port.size() <= 6 && port.front() == ':' &&
                            port.substr(1).find_first_not_of("0123456789") == std::string_view::npos);
  };
  if (hote.starts_with('[')) {
    const auto fin = hote.find(']');
    if (fin == std::string_view::npos || !port_valide(hote.substr(fin + 1))) return false;
    const std::string adresse(hote.substr(1, fin - 1));
    in6_addr brute{};
    return ::inet_pton(AF_INET6, adresse.c_str(), &brute) == 1;
  }
  // An unbracketed host is split at its first colon, so "::1" leaves ":1" as the port, which holds
  // a colon after the first character and is refused.
  const auto deux_points = hote.find(':');
  if (deux_points != std::string_view::npos && !port_valide(hote.substr(deux_points))) return false;
  std::string nom(hote.substr(0, deux_points));
  for (auto& c : nom) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A bare ":80" leaves an empty name and is refused.
  if (nom.empty()) return false;
  in_addr brute{};
  if (::inet_pton(AF_INET, nom.c_str(), &brute) == 1 || nom == "localhost") return true;
  return std::find(supplementaires.begin(), supplementaires.end(), nom) != supplementaires.end();
}

RuntimeLan::RuntimeLan() : RuntimeLan(OptionsRuntime{}) {}

RuntimeLan::RuntimeLan(OptionsRuntime options) : options_(std::move(options)) {
  // Without an injected clock the real one is used; tests can pass their own to drive session
  // expiry.
  if (!options_.horloge) options_.horloge = maintenant_ms;
  // The writer runs from construction on and is joined only by the destructor, so every state
  // change signalled in between is eventually written.
  ecrivain_ = std::thread([this] { boucle_ecrivain(); });
}

RuntimeLan::~RuntimeLan() {
  {
    // The servers' handlers refer to this runtime: they end before its state does.
    const std::lock_guard cycle(mutex_cycle_);
    actif_ = false;
    serveur_.reset();
    serveurs_arretes_.clear();
  }
  // The writer writes what is still pending before it ends.
  {
    const std::lock_guard verrou(mutex_fichier_);
    arret_ecrivain_ = true;
  }
  condition_fichier_.notify_all();
  ecrivain_.join();
}

std::vector<std::uint16_t> RuntimeLan::ports_a_essayer(std::uint16_t port) {
  // Port 0 means the default port; the range stops before 65535 and before `premier +
  // PORTS_ESSAYES`, so a request for 65535 yields no port at all and `demarrer` falls back to one
  // the system chooses.
  const std::uint32_t premier = port == 0 ? PORT_PAR_DEFAUT : port;
  const std::uint32_t fin = std::min<std::uint32_t>(premier + PORTS_ESSAYES, 65535);
  std::vector<std::uint16_t> ports;
  for (std::uint32_t p = premier; p < fin; ++p) ports.push_back(static_cast<std::uint16_t>(p));
  return ports;
}

std::string RuntimeLan::sonder_adresse_locale() const {
  for (const auto& cible : options_.cibles_sonde) {
    const auto adresse = posix::adresse_locale_vers(cible, 80);
    if (adresse && adresse_annoncable(adresse.valeur())) return adresse.valeur();
  }
  // When no target gives an announceable address, the announced URL uses loopback.
  return "127.0.0.1";
}

// The caller holds the state lock. Only sessions still active at the clock's current time are
// listed, and the base URL is empty when the server is not running.
Statut RuntimeLan::statut_verrouille(bool en_marche) const {
  Statut statut;
  statut.actif = en_marche;
  statut.ip = etat_.ip;
  statut.port = etat_.port;
  statut.url_base = en_marche ? "http://" + etat_.ip + ":" + std::to_string(etat_.port) : std::string();
  const auto maintenant = options_.horloge();
  for (const auto& session : etat_.sessions) {
    if (session_active(session, maintenant)) statut.sessions.push_back(session);
  }
  statut.revision = etat_.revision;
  statut.publication = publication_;
  return statut;
}

Statut RuntimeLan::statut() {
  // Read outside the state lock: it is an atomic set by start and stop, which hold the lifecycle
  // mutex instead.
  const bool en_marche = actif_.load();
  bool oubliees = false;
  Statut resultat;
  {
    const std::lock_guard verrou(mutex_);
    oubliees = oublier_sessions_terminees(etat_, options_.horloge());
    resultat = statut_verrouille(en_marche);
  }
  // The writer is signalled only after the state lock is released.
  if (oubliees) signaler_changement_etat();
  return resultat;
}

// The caller holds the state lock. Each field is replaced only when present with the right JSON
// type; absent fields keep their previous value.
std::map<std::string, json> RuntimeLan::appliquer_snapshot(json snapshot) {
  if (const auto& v = champ(snapshot, "app_nom"); v.is_string()) etat_.app_nom = v.get<std::string>();
  if (const auto& v = champ(snapshot, "app_version"); v.is_string()) etat_.app_version = v.get<std::string>();
  if (const auto& v = champ(snapshot, "identifiant_paquet"); v.is_string()) {
    etat_.identifiant_paquet = v.get<std::string>();
  }
  if (const auto& v = champ(snapshot, "structure"); v.is_object()) etat_.structure = v;
  if (const auto& v = champ(snapshot, "comptes"); v.is_array()) {
    // The owner's list always wins (revocations, removals, roles); the first-access personalisation
    // that the principal has not pulled yet is laid over it again, and never revives an account.
    etat_.comptes = v;
    for (auto& compte : etat_.comptes) {
      if (!compte.is_object() || champ(compte, "actif") != true) continue;
      // Personalisations are keyed by the id's JSON text, so the id 5 and the id "5" are different
      // keys.
      const auto position = etat_.comptes_personnalises.find(champ(compte, "id").dump());
      if (position == etat_.comptes_personnalises.end()) continue;
      for (const auto& [cle, valeur] : position->second.items()) compte[cle] = valeur;
    }
    // A session whose account is missing, inactive or unknown (null id) is marked revoked; nothing
    // here ever clears that mark.
    for (auto& session : etat_.sessions) {
      const bool compte_actif = std::any_of(etat_.comptes.begin(), etat_.comptes.end(), [&](const json& compte) {
        return !session.compte_id.is_null() && champ(compte, "id") == session.compte_id &&
               champ(compte, "actif") == true;
      });
      if (!compte_actif) session.revoquee = true;
    }
  }
  if (const auto& v = champ(snapshot, "invitations"); v.is_array()) {
    // Likewise the owner's invitations win, with the statuses given here laid over them; a
    // cancelled or consumed invitation stays so.
    etat_.invitations = v;
    for (auto& invitation : etat_.invitations) {
      const auto* code = champ(invitation, "code").get_ptr<const std::string*>();
      if (code == nullptr) continue;
      const auto position = etat_.statuts_invitations.find(*code);
      if (position == etat_.statuts_invitations.end()) continue;
      const auto statut = texte_ou(champ(invitation, "statut"));
      if (statut != "annulee" && statut != "consommee") invitation["statut"] = position->second;
    }
  }
  std::map<std::string, json> tables;
  bool tables_remplacees = false;
  if (auto v = snapshot.is_object() ? snapshot.find("tables") : snapshot.end(); v != snapshot.end() && v->is_object()) {
    // Moved, not copied: this runs with the state locked and the stores may hold tens of
    // thousands of records.
    etat_.tables_autorisees.clear();
    for (auto& [nom, enregistrements] : v->items()) {
      tables[nom] = std::move(enregistrements);
      etat_.tables_autorisees.insert(nom);
    }
    // Collaborators keep seeing their accepted changes until the principal has pulled them.
    for (const auto& mutation : etat_.file_modifications) {
      auto& liste = tables[mutation.table];
      if (!liste.is_array()) liste = json::array();
      auto& elements = liste.get_ref<json::array_t&>();
      if (mutation.type == "upsert") {
        const auto& id = champ(mutation.record, "id");
        const auto position =
            std::find_if(elements.begin(), elements.end(), [&](const json& r) { return champ(r, "id") == id; });
        if (position != elements.end()) {
          *position = mutation.record;
        } else {
          elements.push_back(mutation.record);
        }
      } else if (mutation.type == "delete") {
        std::erase_if(elements, [&](const json& r) { return champ(r, "id") == mutation.id; });
      }
    }
    // After the swap `tables` holds the old stores, which the caller destroys after unlocking.
    std::swap(etat_.tables, tables);
    etat_.positions.clear();
    tables_remplacees = true;
  }
  if (const auto& v = champ(snapshot, "tombstones"); v.is_array()) etat_.tombstones = v;
  // The revision never goes back below what the principal last saw, even if the state file that
  // carried it was lost.
  if (const auto revision = entier_positif(champ(snapshot, "revision"))) {
    // Example: state at 7 and snapshot at 12 give 12, then 13 below; a snapshot at 3 keeps 7, then
    // 8.
    etat_.revision = std::max(etat_.revision, static_cast<std::uint64_t>(*revision));
  }
  // Every applied snapshot, even one that changes nothing, moves the revision on by one.
  ++etat_.revision;
  if (tables_remplacees) repartir_suivi(etat_);
  // The replaced stores, for the caller to free once the state is unlocked.
  return tables;
}

// The caller holds the state lock. The name is the 64-bit word `cle_etiquettes[1]` as 16 hex
// digits, high nibble first, then a dash and a counter raised on each call: word
// 0x00000000000000ff at the second naming gives "00000000000000ff-2".
void RuntimeLan::nommer_publication() {
  constexpr std::string_view CHIFFRES = "0123456789abcdef";
  std::string nom;
  for (int decalage = 60; decalage >= 0; decalage -= 4) nom += CHIFFRES[(etat_.cle_etiquettes[1] >> decalage) & 0xFU];
  publication_ = nom + "-" + std::to_string(++publications_);
}

std::string RuntimeLan::publication() {
  const std::lock_guard verrou(mutex_);
  return publication_;
}

// The caller holds the state lock. Returns whether the file must be written now: false without a
// path, true when the file is absent, otherwise what restoring the saved copy reports.
bool RuntimeLan::charger_fichier_etat() {
  const auto chemin = chemin_fichier_etat(etat_.identifiant_paquet);
  if (!chemin) return false;
  const auto sauvegarde = lire_fichier_etat(*chemin);
  // Without a file, one is written at once, so that the salts' secret drawn now lasts.
  if (!sauvegarde) return true;
  return restaurer_sauvegarde(etat_, *sauvegarde, options_.horloge());
}

// Only counts the request; the writer thread does the work, so callers never wait for the disk.
void RuntimeLan::signaler_changement_etat() {
  {
    const std::lock_guard verrou(mutex_fichier_);
    ++changements_demandes_;
  }
  condition_fichier_.notify_all();
}

// The state is copied under its lock and written outside it, so requests are not held up by disk
// I/O.
void RuntimeLan::ecrire_fichier_etat_courant() {
  std::optional<std::filesystem::path> chemin;
  EtatSauvegarde contenu;
  {
    const std::lock_guard verrou(mutex_);
    chemin = chemin_fichier_etat(etat_.identifiant_paquet);
    if (!chemin) return;
    // The file never keeps what memory has forgotten, nor what it is about to forget.
    (void)oublier_sessions_terminees(etat_, options_.horloge());
    contenu.sessions = etat_.sessions;
    contenu.applied_op_uuids.assign(etat_.applied_op_uuids.begin(), etat_.applied_op_uuids.end());
    contenu.revision = etat_.revision;
    contenu.secret_sels = etat_.secret_sels;
    contenu.appareils = etat_.appareils;
  }
  // A failed write leaves the previous file whole; the next change tries again.
  (void)ecrire_fichier_etat(*chemin, json(contenu).dump(-1, ' ', false, json::error_handler_t::replace));
  // Counted whether or not the write succeeded.
  ++ecritures_fichier_;
}

// Runs on the writer thread with the file mutex held except while writing. Example: three signals
// within the grouping delay leave `demandes` at 3, cost one write and set `changements_ecrits_` to
// 3.
void RuntimeLan::boucle_ecrivain() {
  std::unique_lock verrou(mutex_fichier_);
  for (;;) {
    condition_fichier_.wait(verrou, [this] { return changements_ecrits_ < changements_demandes_ || arret_ecrivain_; });
    // Reached on stop only when nothing is pending: the loop ends.
    if (changements_ecrits_ == changements_demandes_) return;
    // A burst of changes (logins, revocations, accepted changes) within a short delay costs one
    // write; on stop, what is pending is written at once.
    condition_fichier_.wait_for(verrou, DELAI_REGROUPEMENT_FICHIER, [this] { return arret_ecrivain_; });
    // The copy is taken after this count is read, so it holds every change counted so far.
    const auto demandes = changements_demandes_;
    verrou.unlock();
    ecrire_fichier_etat_courant();
    verrou.lock();
    changements_ecrits_ = demandes;
    condition_fichier_.notify_all();
  }
}

// Waits for the changes counted at the time of the call, not for those signalled afterwards.
void RuntimeLan::attendre_fichier_etat() {
  std::unique_lock verrou(mutex_fichier_);
  const auto cible = changements_demandes_;
  condition_fichier_.wait(verrou, [&] { return changements_ecrits_ >= cible; });
}

// Under the lifecycle mutex: a snapshot that does not parse is skipped without error and the
// server still starts with the previous state; the state file is read only on the first start that
// carried a valid snapshot.
Resultat<Statut> RuntimeLan::demarrer(std::uint16_t port, const std::string& snapshot_json,
                                      const actifs::MagasinActifs* magasin) {
  const std::lock_guard cycle(mutex_cycle_);
  auto snapshot = json::parse(snapshot_json, nullptr, false);
  std::map<std::string, json> remplacees;
  if (!snapshot.is_discarded()) {
    bool elague = false;
    {
      const std::lock_guard verrou(mutex_);
      remplacees = appliquer_snapshot(std::move(snapshot));
      nommer_publication();
      // Only the first start of the process reads the file: afterwards memory is the newer copy,
      // and re-reading it would drop sessions whose last activity was never written there.
      if (!fichier_etat_charge_) {
        fichier_etat_charge_ = true;
        elague = charger_fichier_etat();
        // The file may raise the revision: changes are tracked from there on.
        repartir_suivi(etat_);
      }
    }
    if (elague) signaler_changement_etat();
  }
  // A second start while running applies the snapshot and returns the status without binding
  // again.
  if (actif_.load()) {
    const std::lock_guard verrou(mutex_);
    return statut_verrouille(true);
  }
  // A stopped server is kept until its handlers have finished, since they call into this runtime;
  // here the finished ones are dropped.
  std::erase_if(serveurs_arretes_, [](const std::unique_ptr<ServeurHttp>& s) { return s->termine(); });

  std::optional<posix::Descripteur> ecoute;
  for (const auto p : ports_a_essayer(port)) {
    auto essai = posix::ecouter_tcp(options_.adresse_ecoute, p);
    if (essai) {
      ecoute = std::move(essai).valeur();
      break;
    }
  }
  if (!ecoute) {
    // Port 0 lets the system pick any free port.
    auto essai = posix::ecouter_tcp(options_.adresse_ecoute, 0);
    if (!essai) return Erreur{"Impossible d'ouvrir le port Wi-Fi local : " + essai.erreur()};
    ecoute = std::move(essai).valeur();
  }
  const auto port_reel = posix::port_local(*ecoute);
  if (!port_reel) return Erreur{"Adresse locale indisponible : " + port_reel.erreur()};
  if (auto non_bloquant = posix::rendre_non_bloquant(*ecoute); !non_bloquant) {
    return Erreur{"Configuration socket impossible : " + non_bloquant.erreur()};
  }
  const auto ip = sonder_adresse_locale();
  {
    const std::lock_guard verrou(mutex_);
    etat_.ip = ip;
    etat_.port = port_reel.valeur();
  }
  // The handler captures `this`; the destructor resets every server before the runtime's state is
  // destroyed.
  auto serveur = ServeurHttp::lancer(
      std::move(*ecoute), [this, magasin](RequeteHttp& requete) { return router_lan(*this, magasin, requete); });
  if (!serveur) return Erreur{"Configuration socket impossible : " + serveur.erreur()};
  serveur_ = std::move(serveur).valeur();
  actif_ = true;
  const std::lock_guard verrou(mutex_);
  return statut_verrouille(true);
}

// The stopped server moves to the list of stopped ones rather than being destroyed here, so its
// running handlers end first.
void RuntimeLan::arreter() {
  const std::lock_guard cycle(mutex_cycle_);
  actif_ = false;
  if (!serveur_) return;
  serveur_->arreter();
  serveurs_arretes_.push_back(std::move(serveur_));
}

// Unlike `demarrer`, an invalid snapshot is reported as an error and nothing is applied.
Resultat<std::uint64_t> RuntimeLan::maj_snapshot(const std::string& snapshot_json) {
  json snapshot;
  try {
    snapshot = json::parse(snapshot_json);
  } catch (const json::exception& erreur) {
    return Erreur{std::string("Snapshot JSON invalide : ") + erreur.what()};
  }
  // Declared outside the locked block so the replaced stores are freed only after the state lock
  // is released.
  std::map<std::string, json> remplacees;
  std::uint64_t revision = 0;
  {
    const std::lock_guard verrou(mutex_);
    remplacees = appliquer_snapshot(std::move(snapshot));
    nommer_publication();
    revision = etat_.revision;
  }
  return revision;
}

// Only a base equal to the current publication name is accepted; "tables" and "supprimes" are
// taken out, and the rest is applied as a snapshot, which leaves the tables untouched and raises
// the revision once.
Resultat<std::uint64_t> RuntimeLan::maj_partielle_snapshot(const std::string& base,
                                                           const std::string& changements_json) {
  auto changements = json::parse(changements_json, nullptr, false);
  if (changements.is_discarded() || !changements.is_object()) return Erreur{"Publication partielle invalide."};
  json ecrites = json::object();
  json supprimees = json::object();
  if (auto v = changements.find("tables"); v != changements.end()) {
    if (v->is_object()) ecrites = std::move(*v);
    changements.erase(v);
  }
  if (auto v = changements.find("supprimes"); v != changements.end()) {
    if (v->is_object()) supprimees = std::move(*v);
    changements.erase(v);
  }
  const std::lock_guard verrou(mutex_);
  if (base.empty() || base != publication_) {
    return Erreur{"Publication de référence inconnue : une publication complète est nécessaire."};
  }
  (void)appliquer_snapshot(std::move(changements));
  const auto revision = etat_.revision;
  std::set<std::pair<std::string, std::string>> touchees;
  // Deletions run before writes, so a record both deleted and written in one publication ends up
  // written; ids that are not strings are skipped.
  for (const auto& [table, ids] : supprimees.items()) {
    if (!ids.is_array()) continue;
    for (const auto& id : ids) {
      if (!id.is_string()) continue;
      retirer_fiche(etat_, table, id.get<std::string>(), revision);
      touchees.emplace(table, id.get<std::string>());
    }
  }
  for (auto& [table, fiches] : ecrites.items()) {
    if (!fiches.is_array()) continue;
    etat_.tables_autorisees.insert(table);
    for (auto& fiche : fiches) {
      const auto* id = champ(fiche, "id").get_ptr<const std::string*>();
      // Records without a non-empty string id are skipped.
      if (id == nullptr || id->empty()) continue;
      touchees.emplace(table, *id);
      ecrire_fiche(etat_, table, std::move(fiche), revision);
    }
  }
  // Collaborators keep seeing their accepted changes until the principal has pulled them, as
  // after a whole snapshot.
  for (const auto& mutation : etat_.file_modifications) {
    if (mutation.type == "upsert") {
      const auto* id = champ(mutation.record, "id").get_ptr<const std::string*>();
      if (id != nullptr && touchees.contains({mutation.table, *id})) {
        ecrire_fiche(etat_, mutation.table, mutation.record, revision);
      }
    } else if (mutation.type == "delete" && touchees.contains({mutation.table, mutation.id})) {
      retirer_fiche(etat_, mutation.table, mutation.id, revision);
    }
  }
  nommer_publication();
  return revision;
}

// Forgets ended sessions and pulls under one lock hold, then signals a write only if something was
// forgotten.
ModificationsTirees RuntimeLan::tirer() {
  ModificationsTirees tirees;
  bool oubliees = false;
  {
    const std::lock_guard verrou(mutex_);
    // The principal pulls every few seconds: ended sessions leave memory and the file even when
    // no collaborator calls any more.
    oubliees = oublier_sessions_terminees(etat_, options_.horloge());
    tirees = tirer_verrouille();
  }
  if (oubliees) signaler_changement_etat();
  return tirees;
}

// The caller holds the state lock. The change queue is emptied; accounts and invitations are
// handed over only when flagged, and their overlays are cleared so the next snapshot does not lay
// them over again.
ModificationsTirees RuntimeLan::tirer_verrouille() {
  ModificationsTirees tirees;
  tirees.mutations = std::exchange(etat_.file_modifications, {});
  if (etat_.comptes_modifies) {
    tirees.comptes_maj = etat_.comptes;
    etat_.comptes_modifies = false;
    etat_.comptes_personnalises.clear();
  }
  if (etat_.invitations_modifiees) {
    tirees.invitations_maj = etat_.invitations;
    etat_.invitations_modifiees = false;
    etat_.statuts_invitations.clear();
  }
  tirees.sessions = statut_verrouille(false).sessions;
  tirees.revision = etat_.revision;
  return tirees;
}

// The token may be a live session's token, handled by `deconnecter`, or the digest of a session
// restored from the file; an empty token matches no digest.
void RuntimeLan::revoquer(const std::string& token) {
  bool change = false;
  {
    const std::lock_guard verrou(mutex_);
    change = oublier_sessions_terminees(etat_, options_.horloge());
    change = deconnecter(etat_, token).sauvegarder || change;
    // A session restored from the state file is listed under its digest, which revokes it too.
    for (auto& session : etat_.sessions) {
      if (!token.empty() && !session.revoquee && egal_temps_constant(session.empreinte, token)) {
        session.revoquee = true;
        change = true;
      }
    }
  }
  if (change) signaler_changement_etat();
}

// A response carrying raw text keeps it as the body, with JSON as the default type; otherwise the
// body is serialised by `reponse_json`. Headers are carried over either way.
ReponseHttp RuntimeLan::traiter_api(const std::function<ReponseApi(EtatPartage&, std::int64_t)>& operation) {
  ReponseApi reponse;
  {
    const std::lock_guard verrou(mutex_);
    const auto maintenant = options_.horloge();
    const bool oubliees = oublier_sessions_terminees(etat_, maintenant);
    reponse = operation(etat_, maintenant);
    reponse.sauvegarder = reponse.sauvegarder || oubliees;
  }
  if (reponse.sauvegarder) signaler_changement_etat();
  ReponseHttp http;
  if (reponse.texte) {
    http.code = reponse.code;
    http.type = reponse.type.value_or(std::string(TYPE_JSON));
    http.corps = std::move(*reponse.texte);
  } else {
    http = reponse_json(reponse.code, reponse.corps);
  }
  http.en_tetes = std::move(reponse.en_tetes);
  return http;
}

// The returned lock may not own the mutex when the wait ran out; the caller must check
// `owns_lock()`. The mutex is recursive, so the same thread may lock it again meanwhile.
std::unique_lock<std::recursive_timed_mutex> RuntimeLan::reserver(std::chrono::milliseconds attente) {
  std::unique_lock verrou(mutex_, std::defer_lock);
  (void)verrou.try_lock_for(attente);
  return verrou;
}

void RuntimeLan::modifier_etat(const std::function<void(EtatPartage&)>& action) {
  const std::lock_guard verrou(mutex_);
  action(etat_);
}

// Copies the whole state under the lock, tables included.
EtatPartage RuntimeLan::copie_etat() {
  const std::lock_guard verrou(mutex_);
  return etat_;
}

}  // namespace korvel::lan
