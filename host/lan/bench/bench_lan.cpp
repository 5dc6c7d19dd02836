// korvel-bench-lan: figures of the LAN server on loopback. Prints its measurements and never
// fails on a slow machine.
//   korvel-bench-lan serveur      serves on 127.0.0.1, prints the port, runs until stdin closes
//   korvel-bench-lan mutations    5 × 10 000 records, 8 clients writing: mutate p99, snapshot median
//                                 (mutations-sans-fichier: the same without the state file)
//   korvel-bench-lan goutte       1 000 connections dripping a byte every 4 s beside a fresh client
//   korvel-bench-lan connexions   1 000 wrong logins on one account spread over an hour (simulated clock)
//   korvel-bench-lan telephones   a phone's refresh of an unchanged 5 × 10 000 snapshot (304), and
//                                 1 000 guessed invitation codes from one address in a minute

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/outils_test.hpp"
#include "../tests/telephone_test.hpp"
#include "lan/collaborateurs.hpp"
#include "lan/runtime_lan.hpp"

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

int mutations(bool avec_fichier_etat) {
  constexpr int CLIENTS = 8;
  constexpr int PAR_CLIENT = 250;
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
  const auto port = demarrer(runtime, snapshot(5, 10000));
  // One phone per client, each with its own sealed session, as on the Wi-Fi.
  const json identifiants = {{"identifiant", "awa"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}};
  std::vector<std::unique_ptr<korvel::lan::test::Telephone>> telephones;
  for (int c = 0; c < CLIENTS; ++c) {
    telephones.push_back(std::make_unique<korvel::lan::test::Telephone>(port));
    telephones.back()->inscrire(runtime, "awa");
    if (telephones.back()->connecter(identifiants).code != 200) std::cerr << "connexion refusée\n";
  }
  std::vector<std::vector<double>> durees(CLIENTS);
  std::vector<std::thread> fils;
  fils.reserve(static_cast<std::size_t>(CLIENTS));
  for (int c = 0; c < CLIENTS; ++c) {
    fils.emplace_back([&, c] {
      for (int i = 0; i < PAR_CLIENT; ++i) {
        const json corps = {
            {"op_uuid", "op-" + std::to_string(c) + "-" + std::to_string(i)},
            {"type", "upsert"},
            {"table", "table" + std::to_string(i % 5)},
            {"record", {{"id", "r" + std::to_string((c * 1237 + i * 31) % 10000)}, {"libelle", "modifié"}}}};
        const auto debut = Horloge::now();
        const auto reponse =
            telephones[static_cast<std::size_t>(c)]->requete_session("POST", "/api/wifi/mutate", corps.dump());
        durees[static_cast<std::size_t>(c)].push_back(ms(Horloge::now() - debut));
        if (reponse.code != 200) std::cerr << "mutate " << reponse.code << '\n';
      }
    });
  }
  for (auto& fil : fils) fil.join();
  std::vector<double> toutes;
  for (const auto& d : durees) toutes.insert(toutes.end(), d.begin(), d.end());
  // The snapshot's time moves a lot on a shared machine: the median of five reads.
  std::vector<double> lectures;
  korvel::lan::test::Reponse lu;
  for (int i = 0; i < 5; ++i) {
    const auto debut = Horloge::now();
    lu = telephones.front()->requete_session("GET", "/api/wifi/snapshot");
    lectures.push_back(ms(Horloge::now() - debut));
  }
  const auto duree_snapshot = centile(lectures, 0.5);
  std::printf(
      "POST /api/wifi/mutate, 8 clients, 5 x 10000 records, %s: %zu requests, p50 %.2f ms, p99 %.2f ms "
      "(bar: p99 < 10 ms)\n",
      avec_fichier_etat ? "state file written" : "no state file", toutes.size(), centile(toutes, 0.5),
      centile(toutes, 0.99));
  std::printf("GET /api/wifi/snapshot, median of 5: %.1f ms for %.1f MB (bar: < 150 ms)\n", duree_snapshot,
              static_cast<double>(lu.corps.size()) / 1e6);
  if (avec_fichier_etat) {
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(dossier);
  }
  return 0;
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
  const auto jeton =
      korvel::lan::test::requete(port, "POST", "/api/wifi/login",
                                 R"({"identifiant":"awa","pin_hash_hex":"p","mot_de_passe_hash_hex":"m"})")
          .json()
          .value("token", "");
  const auto autorisation = "Authorization: Bearer " + jeton + "\r\n";

  // The full answer first, as a phone gets it once: its tag is what the phone sends afterwards.
  std::vector<double> complets;
  std::string brut_complet;
  for (int i = 0; i < 5; ++i) {
    const auto debut = Horloge::now();
    brut_complet = korvel::lan::test::echanger(
        port, "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\n" + autorisation + "\r\n");
    complets.push_back(ms(Horloge::now() - debut));
  }
  const auto complet = korvel::lan::test::analyser(brut_complet);
  const auto position = complet.tete.find("\r\nETag: ");
  const auto etiquette = position == std::string::npos
                             ? std::string()
                             : complet.tete.substr(position + 8, complet.tete.find('\r', position + 8) - position - 8);

  // Then the refreshes of the unchanged snapshot: on the wire (connection included) and the
  // server's own work with the state locked.
  const auto requete_304 = "GET /api/wifi/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\n" + autorisation +
                           "If-None-Match: " + etiquette + "\r\n\r\n";
  constexpr int TOURS = 5;
  constexpr int PAR_TOUR = 41;
  std::vector<double> medianes_fil;
  std::vector<double> medianes_serveur;
  std::string brut_304;
  for (int tour = 0; tour < TOURS; ++tour) {
    std::vector<double> fil;
    std::vector<double> serveur;
    for (int i = 0; i < PAR_TOUR; ++i) {
      auto debut = Horloge::now();
      brut_304 = korvel::lan::test::echanger(port, requete_304);
      fil.push_back(ms(Horloge::now() - debut));
      debut = Horloge::now();
      const auto reponse =
          runtime.traiter_api([&](EtatPartage& e, std::int64_t t) { return lire_snapshot(e, jeton, t, etiquette); });
      serveur.push_back(ms(Horloge::now() - debut));
      if (reponse.code != 304) std::cerr << "snapshot " << reponse.code << '\n';
    }
    medianes_fil.push_back(centile(fil, 0.5));
    medianes_serveur.push_back(centile(serveur, 0.5));
  }
  std::printf("GET /api/wifi/snapshot, 5 x 10000 records, full answer: median of 5 %.1f ms, %.1f MB on the wire\n",
              centile(complets, 0.5), static_cast<double>(brut_complet.size()) / 1e6);
  std::printf(
      "the same unchanged (If-None-Match, 304), median of %d runs of %d: server %.3f ms, round trip with its "
      "connection %.3f ms (bar: < 5 ms); %zu bytes answered for %zu bytes asked (bar: < 1 KB); %s\n",
      TOURS, PAR_TOUR, centile(medianes_serveur, 0.5), centile(medianes_fil, 0.5), brut_304.size(), requete_304.size(),
      korvel::lan::test::analyser(brut_304).code == 304 ? "304" : "NOT 304");

  // One address sends 1 000 guessed codes over the first minute (simulated clock); the answers
  // that are not a refusal to wait are the codes the server looked at.
  std::vector<int> evaluees_par_tour;
  for (int tour = 0; tour < 3; ++tour) {
    const auto debut_tour = depart + static_cast<std::int64_t>(tour) * 3600000;
    int evaluees = 0;
    const char* source = tour == 0 ? "127.0.0.2" : tour == 1 ? "127.0.0.3" : "127.0.0.4";
    for (int i = 0; i < 1000; ++i) {
      maintenant = debut_tour + static_cast<std::int64_t>(i) * 60;
      const auto r = korvel::lan::test::requete(port, "POST", "/api/wifi/rejoindre",
                                                json({{"code", std::to_string(100000 + i)}}).dump(), "", source);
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
  std::cerr << "Utilisation : korvel-bench-lan serveur|mutations|goutte|connexions|telephones\n";
  return 2;
}
