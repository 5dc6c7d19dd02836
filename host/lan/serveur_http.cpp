/*
 * Serves HTTP over epoll with one loop thread and a pool of workers. A connection is accepted,
 * read until its analyser holds a whole request, then taken out of epoll and queued in `travaux_`.
 * A worker runs the handler, queues the serialised bytes in `resultats_` and writes the eventfd.
 * The loop drains those results and writes each answer, waiting for EPOLLOUT when the socket is
 * full, then closes the connection. The two queues are shared under `mutex_travaux_`, and the
 * listening socket's open flag under `mutex_ecoute_`.
 */
#include "lan/serveur_http.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <unordered_map>

#include "lan/limites.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::lan {

namespace {

using Horloge = std::chrono::steady_clock;

// A connection moves Tete, then Corps if a body follows, then Traitement (out of epoll, owned by a
// worker), then Ecriture, and is then closed.
enum class Phase { Tete, Corps, Traitement, Ecriture };

struct Connexion {
  posix::Descripteur socket;
  Phase phase = Phase::Tete;
  AnalyseurRequete analyseur;
  Horloge::time_point accepte;
  Horloge::time_point debut_phase;
  Horloge::time_point derniere_activite;
  std::string sortie;
  // Bytes of `sortie` already sent, so a partial send resumes where it stopped.
  std::size_t ecrits = 0;
  std::size_t retenus = 0;  // bytes of this connection counted in the memory budget
  std::string adresse;      // the peer's address, for the per-address login throttle
};

// These ids travel in epoll's `data.u64` and tell the listening socket and the eventfd from
// connections.
constexpr std::uint64_t ID_ECOUTE = 0;
constexpr std::uint64_t ID_REVEIL = 1;
// Connection ids only grow and are never reused, so a late result for a closed connection matches
// nothing.
constexpr std::uint64_t PREMIER_ID_CONNEXION = 2;
// Caps per turn keep one flood or one fast client from starving the other sockets.
constexpr int ACCEPTATIONS_PAR_TOUR = 64;
constexpr int LECTURES_PAR_TOUR = 16;

void surveiller(int epoll, int fd, std::uint32_t evenements, std::uint64_t id, int operation) {
  epoll_event evenement{};
  evenement.events = evenements;
  evenement.data.u64 = id;
  ::epoll_ctl(epoll, operation, fd, &evenement);
}

}  // namespace

ServeurHttp::ServeurHttp(posix::Descripteur ecoute, GestionnaireHttp gestionnaire, OptionsServeur options)
    : ecoute_(std::move(ecoute)), gestionnaire_(std::move(gestionnaire)), options_(options) {}

// The eventfd and the non-blocking listening socket are set up before any thread starts; accept
// then ends each turn on EAGAIN.
Resultat<std::unique_ptr<ServeurHttp>> ServeurHttp::lancer(posix::Descripteur ecoute, GestionnaireHttp gestionnaire,
                                                           OptionsServeur options) {
  std::unique_ptr<ServeurHttp> serveur(new ServeurHttp(std::move(ecoute), std::move(gestionnaire), options));
  serveur->epoll_ = posix::Descripteur(::epoll_create1(EPOLL_CLOEXEC));
  serveur->reveil_ = posix::Descripteur(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!serveur->epoll_ || !serveur->reveil_) return Erreur{posix::description_erreur(errno)};
  if (auto non_bloquant = posix::rendre_non_bloquant(serveur->ecoute_); !non_bloquant) {
    return Erreur{non_bloquant.erreur()};
  }
  surveiller(serveur->epoll_.get(), serveur->ecoute_.get(), EPOLLIN, ID_ECOUTE, EPOLL_CTL_ADD);
  surveiller(serveur->epoll_.get(), serveur->reveil_.get(), EPOLLIN, ID_REVEIL, EPOLL_CTL_ADD);
  // Fewer workers than planned still serve; none at all, or no loop, is a start failure.
  for (std::size_t i = 0; i < FILS_TRAITEMENT; ++i) {
    try {
      serveur->travailleurs_.emplace_back(&ServeurHttp::travailleur, serveur.get());
    } catch (const std::system_error&) {
      break;
    }
  }
  std::string erreur = "Impossible de créer les fils du serveur.";
  if (!serveur->travailleurs_.empty()) {
    try {
      serveur->fil_boucle_ = std::thread(&ServeurHttp::boucle, serveur.get());
      return serveur;
    } catch (const std::system_error& e) {
      erreur = e.what();
    }
  }
  {
    const std::lock_guard verrou(serveur->mutex_travaux_);
    serveur->fin_travailleurs_ = true;
  }
  serveur->travaux_disponibles_.notify_all();
  for (auto& fil : serveur->travailleurs_) fil.join();
  serveur->travailleurs_.clear();
  serveur->termine_ = true;
  return Erreur{erreur};
}

// `abandon_` makes the loop quit at its next turn without waiting for open connections; the loop's
// own tail then joins the workers. After a failed `lancer` there is no loop thread to join.
ServeurHttp::~ServeurHttp() {
  abandon_ = true;
  arret_ = true;
  reveiller();
  if (fil_boucle_.joinable()) fil_boucle_.join();
}

void ServeurHttp::reveiller() const {
  const std::uint64_t un = 1;
  // Several writes before the loop reads add up in the eventfd counter, and one read clears them,
  // so they cost one wake-up.
  if (reveil_) (void)!::write(reveil_.get(), &un, sizeof un);
}

// Waking the loop makes it see `arret_` now rather than after an epoll timeout; the wait ends once
// `fermer_ecoute` has run.
void ServeurHttp::arreter() {
  arret_ = true;
  reveiller();
  std::unique_lock verrou(mutex_ecoute_);
  ecoute_fermee_.wait(verrou, [this] { return !ecoute_ouverte_; });
}

void ServeurHttp::travailleur() {
  while (true) {
    Travail travail;
    {
      std::unique_lock verrou(mutex_travaux_);
      travaux_disponibles_.wait(verrou, [this] { return fin_travailleurs_ || !travaux_.empty(); });
      // Workers leave only when told to and nothing is queued; the loop clears the queue before
      // telling them.
      if (travaux_.empty()) return;
      travail = std::move(travaux_.front());
      travaux_.pop_front();
    }
    std::string octets;
    try {
      // The handler runs outside the lock, so other workers and the loop keep going meanwhile.
      octets = serialiser(gestionnaire_(travail.requete));
    } catch (const std::exception&) {
      // Out of memory or a fault in a handler: the connection is closed without an answer.
      octets.clear();
    }
    {
      const std::lock_guard verrou(mutex_travaux_);
      // Empty bytes tell the loop the request failed, and it closes the connection.
      resultats_.push_back({travail.id, std::move(octets)});
    }
    reveiller();
  }
}

void ServeurHttp::boucle() {
  const std::size_t limite = posix::relever_limite_descripteurs();
  // When the limit exceeds twice the reserve, the reserve is subtracted; otherwise half the limit
  // is used. With a reserve of 16, a limit of 1024 gives 1008 and a limit of 20 gives 10.
  const std::size_t capacite = std::min(
      options_.connexions_max, limite > DESCRIPTEURS_RESERVES * 2 ? limite - DESCRIPTEURS_RESERVES : limite / 2);
  std::unordered_map<std::uint64_t, Connexion> connexions;
  std::uint64_t prochain_id = PREMIER_ID_CONNEXION;
  Horloge::time_point reprise_acceptation{};
  bool ecoute_suspendue = false;
  Horloge::time_point dernier_controle = Horloge::now();
  std::array<epoll_event, 256> evenements{};
  std::array<char, TAILLE_BLOC_LECTURE> tampon{};

  std::size_t octets_retenus = 0;
  // Swaps the connection's previous share for `taille` in the shared total. With a total of 100, a
  // share of 30 and a new size of 50, the total becomes 120. False means the budget is exceeded,
  // and the caller closes.
  const auto retenir = [&](Connexion& connexion, std::size_t taille) {
    octets_retenus = octets_retenus - connexion.retenus + taille;
    connexion.retenus = taille;
    return octets_retenus <= MEMOIRE_TAMPONS_MAX;
  };

  // The budget is released before erasing, and erasing destroys the descriptor, which closes the
  // socket. An absent id does nothing.
  const auto fermer = [&](std::uint64_t id) {
    if (const auto position = connexions.find(id); position != connexions.end()) retenir(position->second, 0);
    connexions.erase(id);  // closing the descriptor also takes it out of epoll
    nombre_connexions_ = connexions.size();
  };

  // The socket leaves epoll so no reads arrive while a worker holds the request. The peer address
  // moves into the request, and the connection keeps only its socket and its budget share.
  const auto confier = [&](std::uint64_t id, Connexion& connexion) {
    connexion.phase = Phase::Traitement;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, connexion.socket.get(), nullptr);
    {
      const std::lock_guard verrou(mutex_travaux_);
      auto& requete = connexion.analyseur.requete();
      requete.adresse_client = std::move(connexion.adresse);
      travaux_.push_back({id, std::move(requete)});
    }
    travaux_disponibles_.notify_one();
  };

  // Writes as much as the socket takes; true when the connection is finished with.
  const auto ecrire = [&](Connexion& connexion) {
    while (connexion.ecrits < connexion.sortie.size()) {
      const auto n = ::send(connexion.socket.get(), connexion.sortie.data() + connexion.ecrits,
                            connexion.sortie.size() - connexion.ecrits, MSG_NOSIGNAL);
      if (n > 0) {
        connexion.ecrits += static_cast<std::size_t>(n);
        connexion.derniere_activite = Horloge::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Done (closed or failed) unless the socket only has no room yet.
      return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    return true;
  };

  // Epoll is level-triggered here, so data left after these reads is reported again next turn.
  const auto lire = [&](std::uint64_t id, Connexion& connexion) {
    for (int i = 0; i < LECTURES_PAR_TOUR; ++i) {
      const auto n = ::recv(connexion.socket.get(), tampon.data(), tampon.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) {
        // The peer is gone (or failed): a head is dropped, a body is used as far as it came.
        if (connexion.phase == Phase::Corps) {
          connexion.analyseur.clore_corps();
          confier(id, connexion);
        } else {
          fermer(id);
        }
        return;
      }
      const auto maintenant = Horloge::now();
      connexion.derniere_activite = maintenant;
      const auto etat = connexion.analyseur.ajouter(std::string_view(tampon.data(), static_cast<std::size_t>(n)));
      // The analyser's retained size is checked against the shared budget on every chunk.
      if (etat == AnalyseurRequete::Etat::Rejetee || !retenir(connexion, connexion.analyseur.taille_retenue())) {
        fermer(id);
        return;
      }
      // The body deadline counts from here, not from accept.
      if (etat == AnalyseurRequete::Etat::Corps && connexion.phase == Phase::Tete) {
        connexion.phase = Phase::Corps;
        connexion.debut_phase = maintenant;
      }
      if (etat == AnalyseurRequete::Etat::Complete) {
        confier(id, connexion);
        return;
      }
    }
  };

  // Out of room: the longest head still being read makes way for the newcomer.
  const auto liberer_place = [&] {
    auto plus_ancienne = connexions.end();
    for (auto it = connexions.begin(); it != connexions.end(); ++it) {
      if (it->second.phase == Phase::Tete &&
          (plus_ancienne == connexions.end() || it->second.accepte < plus_ancienne->second.accepte)) {
        plus_ancienne = it;
      }
    }
    if (plus_ancienne == connexions.end()) return false;
    fermer(plus_ancienne->first);
    return true;
  };

  const auto accepter = [&] {
    for (int i = 0; i < ACCEPTATIONS_PAR_TOUR; ++i) {
      posix::Descripteur socket = posix::accepter(ecoute_);
      if (!socket) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        if (errno == ECONNABORTED) continue;
        // Evicting one connection frees a descriptor, so the same accept is tried again.
        if ((errno == EMFILE || errno == ENFILE) && liberer_place()) continue;
        // Short of descriptors with nothing to drop, or another failure: pause accepting a
        // moment and keep serving the connections already open.
        reprise_acceptation = Horloge::now() + PAUSE_ERREUR_ACCEPTATION;
        ecoute_suspendue = true;
        // Clearing the events stops the level-triggered listening socket from waking the loop
        // again and again while accepting is paused.
        surveiller(epoll_.get(), ecoute_.get(), 0, ID_ECOUTE, EPOLL_CTL_MOD);
        return;
      }
      // With every connection busy answering, the newcomer is the one closed.
      if (connexions.size() >= capacite && !liberer_place()) continue;
      const auto id = prochain_id++;
      const auto maintenant = Horloge::now();
      Connexion connexion;
      connexion.socket = std::move(socket);
      connexion.adresse = posix::adresse_pair(connexion.socket);
      connexion.accepte = connexion.debut_phase = connexion.derniere_activite = maintenant;
      surveiller(epoll_.get(), connexion.socket.get(), EPOLLIN | EPOLLRDHUP, id, EPOLL_CTL_ADD);
      connexions.emplace(id, std::move(connexion));
      nombre_connexions_ = connexions.size();
    }
  };

  // Ids are collected first, because `fermer` erases from the map and would break the iteration. A
  // Traitement connection has no deadline.
  const auto controler_delais = [&] {
    const auto maintenant = Horloge::now();
    std::vector<std::uint64_t> a_fermer;
    std::vector<std::uint64_t> a_confier;
    for (auto& [id, connexion] : connexions) {
      const auto inactif = maintenant - connexion.derniere_activite > DELAI_INACTIVITE;
      switch (connexion.phase) {
        case Phase::Tete:
          if (inactif || maintenant - connexion.accepte > DELAI_TETE_TOTAL) a_fermer.push_back(id);
          break;
        case Phase::Corps:
          // A late body is handed over with what arrived, as when the peer closes.
          if (inactif || maintenant - connexion.debut_phase > DELAI_CORPS_TOTAL) a_confier.push_back(id);
          break;
        case Phase::Ecriture:
          if (inactif || maintenant - connexion.debut_phase > DELAI_ECRITURE_TOTAL) a_fermer.push_back(id);
          break;
        case Phase::Traitement: break;
      }
    }
    for (const auto id : a_fermer) fermer(id);
    for (const auto id : a_confier) {
      auto& connexion = connexions.at(id);
      connexion.analyseur.clore_corps();
      confier(id, connexion);
    }
  };

  // Runs only once, thanks to `ecoute_ouverte_`. Closing the descriptor also takes it out of
  // epoll, and the notify wakes `arreter`.
  const auto fermer_ecoute = [&] {
    {
      const std::lock_guard verrou(mutex_ecoute_);
      if (!ecoute_ouverte_) return;
      ecoute_.reinitialiser();
      ecoute_ouverte_ = false;
    }
    ecoute_fermee_.notify_all();
  };

  while (true) {
    if (abandon_) break;
    // After a stop, the loop keeps serving open connections and ends once the map is empty.
    if (arret_) {
      fermer_ecoute();
      if (connexions.empty()) break;
    }
    // The timeout bounds how long a flag or a deadline waits without any events. A failed wait
    // gives no events and the turn goes on.
    const int n = ::epoll_wait(epoll_.get(), evenements.data(), static_cast<int>(evenements.size()),
                               static_cast<int>(INTERVALLE_ECOUTE.count()));
    for (int i = 0; i < n; ++i) {
      const auto& evenement = evenements[static_cast<std::size_t>(i)];
      const auto id = evenement.data.u64;
      if (id == ID_ECOUTE) {
        // Events already fetched in this batch may follow the listening socket's closing.
        if (ecoute_ouverte_ && !arret_) accepter();
        continue;
      }
      if (id == ID_REVEIL) {
        std::uint64_t valeur = 0;
        (void)!::read(reveil_.get(), &valeur, sizeof valeur);
        // One swap takes every result ready so far, so one wake-up serves many answers.
        std::deque<Resultat_> prets;
        {
          const std::lock_guard verrou(mutex_travaux_);
          prets.swap(resultats_);
        }
        for (auto& pret : prets) {
          const auto position = connexions.find(pret.id);
          if (position == connexions.end()) continue;
          auto& connexion = position->second;
          // The connection's budget share becomes the answer's size in place of the request's.
          if (pret.octets.empty() || !retenir(connexion, pret.octets.size())) {
            fermer(pret.id);
            continue;
          }
          connexion.sortie = std::move(pret.octets);
          connexion.phase = Phase::Ecriture;
          connexion.debut_phase = connexion.derniere_activite = Horloge::now();
          if (ecrire(connexion)) {
            fermer(pret.id);
          } else {
            // An add, not a modify, because `confier` removed the socket; only writability matters
            // now.
            surveiller(epoll_.get(), connexion.socket.get(), EPOLLOUT, pret.id, EPOLL_CTL_ADD);
          }
        }
        continue;
      }
      const auto position = connexions.find(id);
      if (position == connexions.end()) continue;
      auto& connexion = position->second;
      // Events for a Traitement connection can only be left from the same batch, and they are
      // ignored.
      if (connexion.phase == Phase::Ecriture) {
        if (ecrire(connexion)) fermer(id);
      } else if (connexion.phase == Phase::Tete || connexion.phase == Phase::Corps) {
        lire(id, connexion);
      }
    }
    const auto maintenant = Horloge::now();
    // A paused listening socket closed meanwhile is not watched again.
    if (ecoute_suspendue && maintenant >= reprise_acceptation && ecoute_) {
      ecoute_suspendue = false;
      surveiller(epoll_.get(), ecoute_.get(), EPOLLIN, ID_ECOUTE, EPOLL_CTL_MOD);
    }
    if (maintenant - dernier_controle >= INTERVALLE_ECOUTE) {
      dernier_controle = maintenant;
      controler_delais();
    }
  }

  // Closes the listening socket on the abandon path too. Clearing the queue lets workers end
  // without running queued requests; their pending results are dropped with the connections.
  fermer_ecoute();
  {
    const std::lock_guard verrou(mutex_travaux_);
    fin_travailleurs_ = true;
    travaux_.clear();
  }
  travaux_disponibles_.notify_all();
  for (auto& fil : travailleurs_) fil.join();
  connexions.clear();
  nombre_connexions_ = 0;
  termine_ = true;
}

}  // namespace korvel::lan
