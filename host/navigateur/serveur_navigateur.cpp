#include "navigateur/serveur_navigateur.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "configuration.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::navigateur {

namespace {

constexpr std::size_t TETE_MAX = 16 * 1024;
constexpr auto DELAI_CONNEXION = std::chrono::seconds(5);
constexpr int ATTENTE_ECOUTE_MS = 100;

struct Requete {
  std::string methode;
  std::string chemin;
};

int valeur_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoder_pourcent(std::string_view texte) {
  std::string sortie;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '%' && i + 2 < texte.size() && valeur_hex(texte[i + 1]) >= 0 && valeur_hex(texte[i + 2]) >= 0) {
      sortie += static_cast<char>(valeur_hex(texte[i + 1]) * 16 + valeur_hex(texte[i + 2]));
      i += 2;
    } else {
      sortie += texte[i];
    }
  }
  return sortie;
}

/** Reads the request head; the body of a GET or HEAD is never needed. */
std::optional<Requete> lire_requete(const posix::Descripteur& connexion) {
  std::string tete;
  std::array<char, 4096> tampon{};
  while (tete.find("\r\n\r\n") == std::string::npos) {
    if (tete.size() > TETE_MAX) return std::nullopt;
    const auto lus = ::recv(connexion.get(), tampon.data(), tampon.size(), 0);
    if (lus <= 0) return std::nullopt;
    tete.append(tampon.data(), static_cast<std::size_t>(lus));
  }
  const auto fin_ligne = tete.find("\r\n");
  const std::string_view ligne(tete.data(), fin_ligne);
  const auto espace1 = ligne.find(' ');
  const auto espace2 = ligne.find(' ', espace1 == std::string_view::npos ? 0 : espace1 + 1);
  if (espace1 == std::string_view::npos || espace2 == std::string_view::npos) return std::nullopt;
  std::string_view cible = ligne.substr(espace1 + 1, espace2 - espace1 - 1);
  cible = cible.substr(0, cible.find_first_of("?#"));
  return Requete{std::string(ligne.substr(0, espace1)), decoder_pourcent(cible)};
}

std::string reponse(std::string_view statut, std::string_view type, std::string_view corps, bool avec_corps,
                    bool html) {
  std::string texte = "HTTP/1.1 " + std::string(statut) + "\r\nContent-Type: " + std::string(type) +
                      "\r\nContent-Length: " + std::to_string(corps.size()) +
                      "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
  if (html) texte += "Content-Security-Policy: " + std::string(POLITIQUE_SECURITE) + "\r\n";
  texte += "\r\n";
  if (avec_corps) texte += corps;
  return texte;
}

void servir_connexion(const actifs::MagasinActifs& magasin, posix::Descripteur connexion) {
  posix::fixer_delais(connexion, DELAI_CONNEXION);
  const auto requete = lire_requete(connexion);
  if (!requete) {
    (void)posix::ecrire_tout(connexion, reponse("400 Bad Request", "text/plain", "Requête invalide", true, false));
    return;
  }
  const bool tete_seule = requete->methode == "HEAD";
  if (requete->methode != "GET" && !tete_seule) {
    (void)posix::ecrire_tout(connexion, reponse("405 Method Not Allowed", "text/plain", "Méthode non autorisée", true, false));
    return;
  }
  const auto actif = magasin.resoudre(requete->chemin);
  if (!actif) {
    (void)posix::ecrire_tout(connexion, reponse("404 Not Found", "text/plain", "Introuvable", !tete_seule, false));
    return;
  }
  (void)posix::ecrire_tout(connexion, reponse("200 OK", actif->type_mime, actif->octets, !tete_seule,
                                              actif->type_mime == "text/html"));
}

}  // namespace

Resultat<Rien> servir(const actifs::MagasinActifs& magasin, std::uint16_t port,
                      const std::function<void(const std::string&)>& pret, const std::atomic<bool>& arret) {
  auto ecoute = posix::ecouter_tcp("127.0.0.1", port);
  if (!ecoute) return Erreur{"Impossible d'écouter sur 127.0.0.1:" + std::to_string(port) + " : " + ecoute.erreur()};
  const auto port_reel = posix::port_local(ecoute.valeur());
  if (!port_reel) return Erreur{port_reel.erreur()};
  pret("http://127.0.0.1:" + std::to_string(port_reel.valeur()) + "/");

  while (!arret.load()) {
    pollfd attente{ecoute.valeur().get(), POLLIN, 0};
    if (::poll(&attente, 1, ATTENTE_ECOUTE_MS) <= 0) continue;
    posix::Descripteur connexion(::accept4(ecoute.valeur().get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connexion) continue;
    // One short-lived thread per connection; the store is read-only, so nothing is shared.
    std::thread(servir_connexion, std::cref(magasin), std::move(connexion)).detach();
  }
  return Rien{};
}

}  // namespace korvel::navigateur
