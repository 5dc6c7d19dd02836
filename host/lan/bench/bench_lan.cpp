// korvel-bench-lan: figures of the LAN server on loopback. Prints its measurements; a ratio bar
// missed (sealed against plain, in the same run) makes the exit status 1, a slow machine never does.
//   korvel-bench-lan serveur      serves on 127.0.0.1, prints the port, runs until stdin closes
//   korvel-bench-lan mutations    5 × 10 000 records, 8 clients writing: mutate p50 and p99 through
//                                 the sealed channel beside the same change posted plain, in
//                                 alternating rounds, and the snapshot's median
//                                 (mutations-sans-fichier: the same without the state file)
//   korvel-bench-lan goutte       1 000 connections dripping a byte every 4 s beside a fresh client
//   korvel-bench-lan connexions   1 000 wrong logins on one account spread over an hour (simulated clock)
//   korvel-bench-lan telephones   a phone's refresh of an unchanged 5 × 10 000 snapshot (304), and
//                                 1 000 guessed invitation codes from one address in a minute
//   korvel-bench-lan page-telephone INSTANTANE DOSSIER
//                                 serves the publication INSTANTANE (JSON) to the phone page of
//                                 DOSSIER (built by bench/partage/lancer.mjs), with a device
//                                 registered for it; prints {"port","appareil","cle"} on one line
//                                 and runs until stdin closes
//
// The plain side of each comparison exists only in this executable (routes under /banc/): it does
// the work of the route inside the channel (the same operation on the shared state, the same
// answer) without opening or sealing anything. The product has no way to skip the seal.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../tests/outils_test.hpp"
#include "../tests/telephone_test.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/routeur_lan.hpp"
#include "lan/runtime_lan.hpp"
#include "lan/serveur_http.hpp"
#include "platform/posix/sockets.hpp"

namespace {

using nlohmann::json;
using namespace korvel::lan;
using Horloge = std::chrono::steady_clock;

double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double centile(std::vector<double> valeurs, double p) {
  if (valeurs.empty()) return 0;
  std::sort(valeurs.begin(), valeurs.end());
  const auto rang = static_cast<std::size_t>(p * static_cast<double>(valeurs.size() - 1));
  return valeurs[rang];
}

long rss_ko() {
  std::ifstream statut("/proc/self/status");
  std::string ligne;
  while (std::getline(statut, ligne)) {
    if (ligne.starts_with("VmRSS:")) return std::stol(ligne.substr(6));
  }
  return 0;
}

json snapshot(int tables, int enregistrements) {
  json donnees = json::object();
  for (int t = 0; t < tables; ++t) {
    json liste = json::array();
    for (int i = 0; i < enregistrements; ++i) {
      liste.push_back({{"id", "r" + std::to_string(i)},
                       {"version_enregistrement", 1},
                       {"libelle", "Enregistrement numéro " + std::to_string(i)},
                       {"montant", i * 1000},
                       {"cree_le", "2025-12-13T00:00:00.000Z"}});
    }
    donnees["table" + std::to_string(t)] = std::move(liste);
  }
  return {{"comptes", json::array({{{"id", "c1"},
                                    {"identifiant", "awa"},
                                    {"role", "gestionnaire"},
                                    {"actif", true},
                                    {"pin_hash_hex", "p"},
                                    {"mot_de_passe_hash_hex", "m"}}})},
          {"structure", {{"nomOrganisme", "Agence"}}},
          {"tables", std::move(donnees)}};
}

std::uint16_t demarrer(RuntimeLan& runtime, const json& donnees) {
  const auto statut = runtime.demarrer(0, donnees.dump(), nullptr);
  if (!statut) {
    std::cerr << statut.erreur() << '\n';
    std::exit(1);
  }
  return statut.valeur().port;
}

OptionsRuntime options() { return OptionsRuntime{nullptr, {}, "127.0.0.1"}; }

int serveur() {
  RuntimeLan runtime(options());
  std::cout << demarrer(runtime, snapshot(1, 10)) << std::endl;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  return 0;
}

/** A bench route's answer; nothing when the request is not for it. */
using RouteBanc = std::function<std::optional<ReponseHttp>(RequeteHttp&)>;

/**
 * A server of the bench on 127.0.0.1 in front of `runtime`: the bench's routes, then the product's
 * router. Sealed and plain requests thus go through the same server, its threads and connections.
 */
class ServeurBanc {
 public:
  ServeurBanc(RuntimeLan& runtime, RouteBanc routes) {
    auto ecoute = korvel::posix::ecouter_tcp("127.0.0.1", 0);
    if (!ecoute || !korvel::posix::rendre_non_bloquant(ecoute.valeur())) {
      std::cerr << "écoute impossible\n";
      std::exit(1);
    }
    port_ = korvel::posix::port_local(ecoute.valeur()).valeur();
    auto serveur =
        ServeurHttp::lancer(std::move(ecoute).valeur(), [&runtime, routes = std::move(routes)](RequeteHttp& requete) {
          if (auto reponse = routes(requete)) return std::move(*reponse);
          return router_lan(runtime, nullptr, requete);
        });
    if (!serveur) {
      std::cerr << serveur.erreur() << '\n';
      std::exit(1);
    }
    serveur_ = std::move(serveur).valeur();
  }

  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_ = 0;
  std::unique_ptr<ServeurHttp> serveur_;
};

/**
 * The plain side of the comparisons, the session's routes posted as they were before the seal
 * (bearer token, JSON body): POST /banc/mutate is parsed and its record bounded before the lock,
 * then runs the product's own operation, as the channel's mutate; GET /banc/snapshot answers what
 * the channel's snapshot carries (tag, 304, `depuis`).
 */
std::optional<ReponseHttp> routes_en_clair(RuntimeLan& runtime, RequeteHttp& requete) {
  if (requete.methode == "POST" && requete.chemin == "/banc/mutate") {
    json corps = corps_json(requete.corps);
    if (auto refus = refus_enregistrement(corps)) return reponse_json(refus->code, refus->corps);
    return runtime.traiter_api(
        [&](EtatPartage& e, std::int64_t t) { return muter(e, requete.jeton, std::move(corps), t); });
  }
  if (requete.methode == "GET" && requete.chemin == "/banc/snapshot") {
    const auto depuis = entier_decimal(parametre_requete(requete.chaine_requete, "depuis"));
    return runtime.traiter_api([&](EtatPartage& e, std::int64_t t) {
      return lire_snapshot(e, requete.jeton, t, requete.etiquettes_connues, depuis);
    });
  }
  return std::nullopt;
}

/** One phone's session: joined, logged in with the account's digests. */
std::unique_ptr<korvel::lan::test::Telephone> telephone_connecte(RuntimeLan& runtime, const std::uint16_t& port) {
  const json identifiants = {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}};
  auto telephone = std::make_unique<korvel::lan::test::Telephone>(port);
  telephone->inscrire(runtime, "awa");
  if (telephone->connecter(identifiants).code != 200) std::cerr << "connexion refusée\n";
  return telephone;
}

/** Prints a ratio's PASS/FAIL line against 1.3 and answers whether it holds. */
bool ligne_ratio(const char* nom, double scelle, double clair) {
  const double ratio = clair > 0 ? scelle / clair : 0;
  const bool ok = ratio <= 1.3;
  std::printf("%s  %-66s %6.2f   (bar 1.30)\n", ok ? "PASS" : "FAIL", nom, ratio);
  return ok;
}

int mutations(bool avec_fichier_etat) {
  constexpr int CLIENTS = 8;
  constexpr int PAR_CLIENT = 100;
  // Alternating rounds, sealed then plain: on a shared machine another process's burst spoils a
  // round, not one side; the bar is judged on the median of the rounds' p99, the pooled p99 beside.
  constexpr int TOURS = 10;
  // As in the product, every accepted change is also recorded in the state file (in a
  // throw-away data folder on the machine's disk).
  std::string dossier = std::filesystem::temp_directory_path() / "korvel-bench-lan-XXXXXX";
  if (avec_fichier_etat) {
    if (::mkdtemp(dossier.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    ::setenv("XDG_DATA_HOME", dossier.c_str(), 1);
  }
  RuntimeLan runtime(options());
  (void)demarrer(runtime, snapshot(5, 10000));
  ServeurBanc serveur(runtime, [&](RequeteHttp& r) { return routes_en_clair(runtime, r); });
  const auto port = serveur.port();
  // One phone per client, each with its own sealed session, as on the Wi-Fi.
  std::vector<std::unique_ptr<korvel::lan::test::Telephone>> telephones;
  telephones.reserve(static_cast<std::size_t>(CLIENTS));
  for (int c = 0; c < CLIENTS; ++c) telephones.push_back(telephone_connecte(runtime, port));
  // [sealed, plain]: every request's time, and each round's p99.
  std::array<std::vector<double>, 2> toutes;
  std::array<std::vector<double>, 2> p99_tours;
  std::atomic<int> refusees{0};
  for (int tour = 0; tour < TOURS; ++tour) {
    const auto clair = static_cast<std::size_t>(tour % 2);
    std::vector<std::vector<double>> durees(static_cast<std::size_t>(CLIENTS));
    std::vector<std::thread> fils;
    fils.reserve(static_cast<std::size_t>(CLIENTS));
    for (int c = 0; c < CLIENTS; ++c) {
      fils.emplace_back([&, c] {
        auto& telephone = *telephones[static_cast<std::size_t>(c)];
        const auto autorisation = "Authorization: Bearer " + telephone.jeton + "\r\n";
        for (int i = 0; i < PAR_CLIENT; ++i) {
          const auto k = tour * PAR_CLIENT + i;
          const json corps = {
              {"op_uuid", "op-" + std::to_string(c) + "-" + std::to_string(k)},
              {"type", "upsert"},
              {"table", "table" + std::to_string(k % 5)},
              {"record", {{"id", "r" + std::to_string((c * 1237 + k * 31) % 10000)}, {"libelle", "modifié"}}}};
          const auto debut = Horloge::now();
          const auto reponse =
              clair != 0U ? korvel::lan::test::requete(port, "POST", "/banc/mutate", corps.dump(), autorisation)
                          : telephone.requete_session("POST", "/api/wifi/mutate", corps.dump());
          durees[static_cast<std::size_t>(c)].push_back(ms(Horloge::now() - debut));
          if (reponse.code != 200) ++refusees;
        }
      });
    }
    for (auto& fil : fils) fil.join();
    std::vector<double> tour_entier;
    for (const auto& d : durees) tour_entier.insert(tour_entier.end(), d.begin(), d.end());
    p99_tours[clair].push_back(centile(tour_entier, 0.99));
    toutes[clair].insert(toutes[clair].end(), tour_entier.begin(), tour_entier.end());
  }
  if (refusees > 0) std::cerr << refusees << " mutate refused\n";
  // The snapshot's time moves a lot on a shared machine: the median of five reads.
  std::vector<double> lectures;
  korvel::lan::test::Reponse lu;
  for (int i = 0; i < 5; ++i) {
    const auto debut = Horloge::now();
    lu = telephones.front()->requete_session("GET", "/api/wifi/snapshot");
    lectures.push_back(ms(Horloge::now() - debut));
  }
  const auto duree_snapshot = centile(lectures, 0.5);
  for (const std::size_t cote : {0U, 1U}) {
    std::printf(
        "POST /api/wifi/mutate %s, 8 clients, 5 x 10000 records, %s: %zu requests in %d rounds, p50 %.2f ms, "
        "p99 %.2f ms, median of the rounds' p99 %.2f ms (bar: p99 < 10 ms)\n",
        cote == 0 ? "sealed in the channel" : "plain (bench-only route)",
        avec_fichier_etat ? "state file written" : "no state file", toutes[cote].size(), TOURS / 2,
        centile(toutes[cote], 0.5), centile(toutes[cote], 0.99), centile(p99_tours[cote], 0.5));
  }
  std::printf("GET /api/wifi/snapshot sealed, median of 5: %.1f ms for %.1f MB (bar: < 150 ms)\n", duree_snapshot,
              static_cast<double>(lu.corps.size()) / 1e6);
  const bool ok = ligne_ratio("mutate p99 (median of the rounds), 8 clients: sealed / plain, same run",
                              centile(p99_tours[0], 0.5), centile(p99_tours[1], 0.5));
  std::printf("      mutate p99 pooled, sealed / plain: %.2f; p50: %.2f\n",
              centile(toutes[0], 0.99) / centile(toutes[1], 0.99), centile(toutes[0], 0.5) / centile(toutes[1], 0.5));
  if (avec_fichier_etat) {
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(dossier);
  }
  return ok ? 0 : 1;
}

int goutte() {
  constexpr int GOUTTES = 1000;
  RuntimeLan runtime(options());
  const auto port = demarrer(runtime, snapshot(1, 10));
  struct Goutte {
    korvel::posix::Descripteur socket;
    Horloge::time_point ouverte;
    Horloge::time_point fermee{};
  };
  std::vector<Goutte> gouttes;
  int echecs_connexion = 0;
  for (int i = 0; i < GOUTTES; ++i) {
    auto socket = korvel::lan::test::connecter_local(port);
    if (!socket) {
      ++echecs_connexion;
      continue;
    }
    gouttes.push_back({std::move(socket), Horloge::now()});
  }
  const std::string tete = "GET /api/wifi/info HTTP/1.1\r\nX-Lent: " + std::string(64, 'a');
  std::vector<double> durees;
  int echecs_client = 0;
  long rss_max = 0;
  const auto debut = Horloge::now();
  std::size_t octet = 0;
  auto prochaine_goutte = debut;
  while (Horloge::now() - debut < std::chrono::seconds(14)) {
    if (Horloge::now() >= prochaine_goutte) {
      for (auto& g : gouttes) {
        if (g.fermee == Horloge::time_point{}) {
          (void)::send(g.socket.get(), &tete[octet % tete.size()], 1, MSG_NOSIGNAL);
        }
      }
      ++octet;
      prochaine_goutte += std::chrono::seconds(4);
    }
    for (auto& g : gouttes) {
      if (g.fermee != Horloge::time_point{}) continue;
      pollfd attente{g.socket.get(), POLLIN, 0};
      if (::poll(&attente, 1, 0) > 0) g.fermee = Horloge::now();
    }
    const auto t = Horloge::now();
    const auto reponse = korvel::lan::test::requete(port, "GET", "/api/wifi/info");
    durees.push_back(ms(Horloge::now() - t));
    if (reponse.code != 200) ++echecs_client;
    rss_max = std::max(rss_max, rss_ko());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  double retard_max = 0;
  int encore_ouvertes = 0;
  for (const auto& g : gouttes) {
    if (g.fermee == Horloge::time_point{}) {
      ++encore_ouvertes;
    } else {
      retard_max = std::max(retard_max, ms(g.fermee - g.ouverte));
    }
  }
  std::printf(
      "1000 dripping connections: %d connect failures, %d still open after 14 s, dropped at most %.2f s after "
      "opening (bar: 11 s)\n",
      echecs_connexion, encore_ouvertes, retard_max / 1000);
  std::printf(
      "fresh client GET /api/wifi/info meanwhile: %zu requests, %d failed, p50 %.2f ms, p99 %.2f ms (bar: p99 < 100 "
      "ms)\n",
      durees.size(), echecs_client, centile(durees, 0.5), centile(durees, 0.99));
  std::printf("resident memory (server and the 1000 clients together): %.1f MB at most (bar: < 100 MB)\n",
              static_cast<double>(rss_max) / 1024);
  return 0;
}

int connexions() {
  std::atomic<std::int64_t> maintenant{1765584000000};
  const auto depart = maintenant.load();
  RuntimeLan runtime(OptionsRuntime{[&] { return maintenant.load(); }, {}, "127.0.0.1"});
  const auto port = demarrer(runtime, snapshot(1, 1));
  int evaluees = 0;
  korvel::lan::test::Telephone telephone(port);
  telephone.inscrire(runtime, "awa");
  const json faux = {{"identifiant", "awa"}, {"pin_hash_hex", "faux"}, {"mot_de_passe_hash_hex", "m"}};
  const json juste = {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}};
  for (int i = 0; i < 1000; ++i) {
    maintenant = depart + static_cast<std::int64_t>(i) * 3600;  // spread over the first hour
    if (telephone.connecter(faux).code == 401) ++evaluees;
  }
  maintenant = depart + 3600000;
  const auto bloquee = telephone.connecter(juste);
  maintenant = depart + 3600000 + BLOCAGE_MAX_MS;
  const auto apres = telephone.connecter(juste);
  std::printf(
      "1000 wrong logins over the first hour: %d evaluated (bar: at most 100); right credentials at 1 h: %d "
      "(%s), after the wait: %d\n",
      evaluees, bloquee.code, bloquee.json().value("erreur", "").c_str(), apres.code);
  return 0;
}

int telephones() {
  std::atomic<std::int64_t> maintenant{1765584000000};
  const auto depart = maintenant.load();
  RuntimeLan runtime(OptionsRuntime{[&] { return maintenant.load(); }, {}, "127.0.0.1"});
  auto donnees = snapshot(5, 10000);
  donnees["invitations"] = json::array({{{"code", "482913"}, {"statut", "active"}, {"collaborateur_id", "c1"}}});
  const auto port = demarrer(runtime, donnees);
  const auto telephone = telephone_connecte(runtime, port);
  // A session's request as the phone sends it, raw, for the bytes on the wire.
  const auto brute = [&](const korvel::lan::test::Telephone::Scellee& s) {
    return "POST " + s.cible + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n" +
           "Content-Length: " + std::to_string(s.corps.size()) + "\r\n\r\n" + s.corps;
  };

  // The full answer first, as a phone gets it once: its tag is what the phone sends afterwards.
  std::vector<double> complets;
  std::string etiquette;
  std::size_t octets_complet = 0;
  for (int i = 0; i < 5; ++i) {
    const auto debut = Horloge::now();
    const auto reponse = telephone->requete_session("GET", "/api/wifi/snapshot");
    complets.push_back(ms(Horloge::now() - debut));
    octets_complet = reponse.corps.size();
    const auto position = reponse.tete.find("\r\nETag: ");
    if (position != std::string::npos) {
      etiquette = reponse.tete.substr(position + 8, reponse.tete.find('\r', position + 8) - position - 8);
    }
  }

  // Then the refreshes of the unchanged snapshot: on the wire (connection and the phone's seal
  // included) and the server's own work with the state locked.
  constexpr int TOURS = 5;
  constexpr int PAR_TOUR = 41;
  std::vector<double> medianes_fil;
  std::vector<double> medianes_serveur;
  std::string brut_304;
  std::string requete_304;
  int code_304 = 0;
  for (int tour = 0; tour < TOURS; ++tour) {
    std::vector<double> fil;
    std::vector<double> serveur;
    for (int i = 0; i < PAR_TOUR; ++i) {
      auto debut = Horloge::now();
      const auto scellee = telephone->sceller_requete("GET", "/api/wifi/snapshot", {}, etiquette);
      requete_304 = brute(scellee);
      brut_304 = korvel::lan::test::echanger(port, requete_304);
      fil.push_back(ms(Horloge::now() - debut));
      debut = Horloge::now();
      const auto reponse = runtime.traiter_api(
          [&](EtatPartage& e, std::int64_t t) { return lire_snapshot(e, telephone->jeton, t, etiquette); });
      serveur.push_back(ms(Horloge::now() - debut));
      if (reponse.code != 304) std::cerr << "snapshot " << reponse.code << '\n';
    }
    medianes_fil.push_back(centile(fil, 0.5));
    medianes_serveur.push_back(centile(serveur, 0.5));
  }
  // Each was a sealed answer (a refusal comes plain); one more opened, as the phone does, says 304.
  const bool scellee = korvel::lan::test::analyser(brut_304).a_en_tete("Content-Type: application/octet-stream");
  code_304 = scellee ? telephone->requete_session("GET", "/api/wifi/snapshot", {}, etiquette).code : 0;
  std::printf(
      "GET /api/wifi/snapshot sealed, 5 x 10000 records, full answer: median of 5 %.1f ms (opened by the "
      "phone), %.1f MB opened\n",
      centile(complets, 0.5), static_cast<double>(octets_complet) / 1e6);
  std::printf(
      "the same unchanged (If-None-Match, 304), median of %d runs of %d: server %.3f ms, round trip with its "
      "connection %.3f ms (bar: < 5 ms); %zu bytes answered for %zu bytes asked (bar: < 1 KB); %s\n",
      TOURS, PAR_TOUR, centile(medianes_serveur, 0.5), centile(medianes_fil, 0.5), brut_304.size(), requete_304.size(),
      code_304 == 304 ? "304" : "NOT 304");

  // One address sends 1 000 guessed codes over the first minute (simulated clock); the answers
  // that are not a refusal to wait are the codes the server looked at.
  // Without the link's secret a guesser seals its join under a key of its own.
  const auto appareil = en_hex(octets_aleatoires(16));
  const auto boite = sceller_aleatoire(octets_aleatoires(OCTETS_CLE), contextes::rejoindre, "{}");
  std::vector<int> evaluees_par_tour;
  for (int tour = 0; tour < 3; ++tour) {
    const auto debut_tour = depart + static_cast<std::int64_t>(tour) * 3600000;
    int evaluees = 0;
    const char* source = tour == 0 ? "127.0.0.2" : tour == 1 ? "127.0.0.3" : "127.0.0.4";
    for (int i = 0; i < 1000; ++i) {
      maintenant = debut_tour + static_cast<std::int64_t>(i) * 60;
      const auto r = korvel::lan::test::requete(
          port, "POST", "/api/wifi/rejoindre?code=" + std::to_string(100000 + i) + "&appareil=" + appareil, boite,
          "Content-Type: application/octet-stream\r\n", source);
      if (r.json().value("code", "") != "trop_de_tentatives") ++evaluees;
    }
    evaluees_par_tour.push_back(evaluees);
  }
  std::sort(evaluees_par_tour.begin(), evaluees_par_tour.end());
  std::printf(
      "1000 guessed invitation codes from one address in the first minute: %d evaluated (median of 3; "
      "bar: at most 10)\n",
      evaluees_par_tour[1]);
  return 0;
}

/** The bytes of the file `chemin`, "" when unreadable. */
std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

/**
 * The phone page's server: the publication `fichier_instantane` with the account "awa", the page of
 * `dossier_page` on the same origin (so that its requests are the phone's, never cross-origin), a
 * device registered for the page, and POST /banc/changer, which sends its body as a change of
 * another phone through the sealed channel.
 */
int page_telephone(const std::string& fichier_instantane, const std::string& dossier_page) {
  auto donnees = json::parse(lire_fichier(fichier_instantane), nullptr, false);
  if (!donnees.is_object()) {
    std::cerr << "instantané illisible : " << fichier_instantane << '\n';
    return 1;
  }
  donnees["comptes"] = snapshot(0, 0)["comptes"];
  RuntimeLan runtime(options());
  // The changes of another phone go to the product's own server, beside the bench's.
  const auto port_produit = demarrer(runtime, donnees);
  const auto autre = telephone_connecte(runtime, port_produit);
  std::mutex mutex_autre;
  std::map<std::string, std::pair<std::string, std::string>> fichiers = {
      {"/",
       {"text/html",
        R"(<!doctype html><meta charset="utf-8"><title>banc</title><script type="module" src="banc.js"></script>)"}},
      {"/banc.js", {"text/javascript", lire_fichier(std::filesystem::path(dossier_page) / "banc.js")}}};
  std::error_code erreur;
  for (const auto& entree :
       std::filesystem::directory_iterator(std::filesystem::path(dossier_page) / "assets", erreur)) {
    fichiers["/assets/" + entree.path().filename().string()] = {"text/javascript", lire_fichier(entree.path())};
  }
  ServeurBanc serveur(runtime, [&](RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.methode == "POST" && r.chemin == "/banc/changer") {
      const std::lock_guard verrou(mutex_autre);
      const auto reponse = autre->requete_session("POST", "/api/wifi/mutate", r.corps);
      return reponse_texte(reponse.code, reponse.corps);
    }
    if (auto reponse = routes_en_clair(runtime, r)) return reponse;
    const auto fichier = fichiers.find(r.chemin);
    if (r.methode != "GET" || fichier == fichiers.end()) return std::nullopt;
    ReponseHttp reponse;
    reponse.type = fichier->second.first;
    reponse.corps = fichier->second.second;
    return reponse;
  });
  // The page's device, as if it had joined: its id and key go to the page's local storage.
  const auto appareil = en_hex(octets_aleatoires(16));
  const auto cle = octets_aleatoires(OCTETS_CLE);
  runtime.modifier_etat([&](EtatPartage& etat) {
    etat.appareils.push_back({appareil, cle, korvel::lan::test::id_du_compte(etat, "awa"), 0});
  });
  std::cout << json({{"port", serveur.port()}, {"appareil", appareil}, {"cle", en_hex(cle)}}).dump() << std::endl;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // No state file: the bench never writes into the home folder.
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  if (mode == "serveur") return serveur();
  if (mode == "mutations") return mutations(true);
  if (mode == "mutations-sans-fichier") return mutations(false);
  if (mode == "goutte") return goutte();
  if (mode == "connexions") return connexions();
  if (mode == "telephones") return telephones();
  if (mode == "page-telephone" && argc == 4) return page_telephone(argv[2], argv[3]);
  std::cerr << "Utilisation : korvel-bench-lan serveur|mutations|goutte|connexions|telephones\n"
               "               korvel-bench-lan page-telephone INSTANTANE DOSSIER\n";
  return 2;
}
