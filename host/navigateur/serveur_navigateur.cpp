#include "navigateur/serveur_navigateur.hpp"

#include <chrono>
#include <thread>

#include "configuration.hpp"
#include "lan/serveur_http.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::navigateur {

namespace {

// A stop request takes effect within about this interval.
constexpr auto ATTENTE_ARRET = std::chrono::milliseconds(100);

/** Static files only: the page, its scripts and icons; no API here. */
lan::ReponseHttp repondre(const actifs::MagasinActifs& magasin, const lan::RequeteHttp& requete) {
  // Malformed request lines and paths not starting with '/' get 400 before the method is checked.
  if (requete.ligne_invalide || !requete.chemin.starts_with('/')) return lan::reponse_texte(400, "Bad Request");
  const bool tete_seule = requete.methode == "HEAD";
  if (requete.methode != "GET" && !tete_seule) return lan::reponse_texte(405, "Method Not Allowed");
  auto actif = magasin.resoudre(requete.chemin);
  // A 404 still gets the nosniff header and HEAD handling below.
  lan::ReponseHttp reponse = actif ? lan::ReponseHttp{} : lan::reponse_texte(404, "Not Found");
  if (actif) {
    reponse.type = std::move(actif->type_mime);
    reponse.corps = std::move(actif->octets);
    // The page runs here as a principal device without the bridge: same policy as in the window.
    if (reponse.type == "text/html") reponse.en_tetes.emplace_back("Content-Security-Policy", POLITIQUE_SECURITE);
  }
  reponse.en_tetes.emplace_back("X-Content-Type-Options", "nosniff");
  // HEAD keeps the GET answer's type and headers but sends no body.
  reponse.sans_corps = tete_seule;
  return reponse;
}

}  // namespace

Resultat<Rien> servir(const actifs::MagasinActifs& magasin, std::uint16_t port,
                      const std::function<void(const std::string&)>& pret, const std::atomic<bool>& arret) {
  auto ecoute = posix::ecouter_tcp("127.0.0.1", port);
  if (!ecoute) return Erreur{"Impossible d'écouter sur 127.0.0.1:" + std::to_string(port) + " : " + ecoute.erreur()};
  // With port 0 the system picks the port, so the announced address uses the one read back here.
  const auto port_reel = posix::port_local(ecoute.valeur());
  if (!port_reel) return Erreur{port_reel.erreur()};
  auto serveur = lan::ServeurHttp::lancer(std::move(ecoute).valeur(),
                                          [&magasin](lan::RequeteHttp& requete) { return repondre(magasin, requete); });
  if (!serveur) return Erreur{serveur.erreur()};
  pret("http://127.0.0.1:" + std::to_string(port_reel.valeur()) + "/");
  while (!arret.load()) std::this_thread::sleep_for(ATTENTE_ARRET);
  serveur.valeur()->arreter();
  return Rien{};
}

}  // namespace korvel::navigateur
