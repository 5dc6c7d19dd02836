/*
 * Thin wrappers over the socket calls that turn errno into Resultat errors carrying strerror text.
 * Each descriptor stays inside a Descripteur, so every early return closes it. Listening, port
 * lookup, non-blocking mode, timeouts, full writes and accepting serve a server together; the
 * peer-address, descriptor-limit and route-probe helpers stand on their own.
 */
#include "platform/posix/sockets.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace korvel::posix {

std::string description_erreur(int code) { return std::strerror(code); }

Resultat<Descripteur> ecouter_tcp(const std::string& adresse, std::uint16_t port) {
  Descripteur socket_ecoute(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_ecoute) return Erreur{description_erreur(errno)};
  const int oui = 1;
  ::setsockopt(socket_ecoute.get(), SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  sockaddr_in adresse_ip{};
  adresse_ip.sin_family = AF_INET;
  adresse_ip.sin_port = htons(port);
  // inet_pton returns 1 only for valid dotted IPv4 text; both 0 and -1 are rejected, with the
  // address itself in the message because errno says nothing useful for 0.
  if (::inet_pton(AF_INET, adresse.c_str(), &adresse_ip.sin_addr) != 1) {
    return Erreur{"adresse IPv4 invalide : " + adresse};
  }
  if (::bind(socket_ecoute.get(), reinterpret_cast<const sockaddr*>(&adresse_ip), sizeof adresse_ip) != 0 ||
      ::listen(socket_ecoute.get(), SOMAXCONN) != 0) {
    return Erreur{description_erreur(errno)};
  }
  // The socket moves into the Resultat here; on every earlier return the Descripteur closes it.
  return socket_ecoute;
}

Resultat<std::uint16_t> port_local(const Descripteur& socket) {
  sockaddr_in adresse{};
  socklen_t taille = sizeof adresse;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    return Erreur{description_erreur(errno)};
  }
  // When ecouter_tcp was given port 0, this is where the port the system picked becomes known.
  return static_cast<std::uint16_t>(ntohs(adresse.sin_port));
}

Resultat<Rien> rendre_non_bloquant(const Descripteur& socket) {
  const int drapeaux = ::fcntl(socket.get(), F_GETFL, 0);
  if (drapeaux < 0 || ::fcntl(socket.get(), F_SETFL, drapeaux | O_NONBLOCK) != 0) {
    return Erreur{description_erreur(errno)};
  }
  return Rien{};
}

void fixer_delais(const Descripteur& socket, std::chrono::milliseconds delai) {
  // The delay is split into seconds and microseconds: 1500 ms gives tv_sec 1 and tv_usec 500000.
  timeval duree{};
  duree.tv_sec = static_cast<time_t>(delai.count() / 1000);
  duree.tv_usec = static_cast<suseconds_t>((delai.count() % 1000) * 1000);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &duree, sizeof duree);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &duree, sizeof duree);
}

bool ecrire_tout(const Descripteur& socket, std::string_view octets) {
  while (!octets.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of SIGPIPE; after a partial
    // send, the bytes already sent are dropped from the view and the loop continues.
    const auto ecrits = ::send(socket.get(), octets.data(), octets.size(), MSG_NOSIGNAL);
    if (ecrits < 0 && errno == EINTR) continue;
    // Zero bytes sent is treated like an error, so the loop cannot spin without progress.
    if (ecrits <= 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(ecrits));
  }
  return true;
}

Descripteur accepter(const Descripteur& ecoute) {
  // accept4 sets both flags at the moment of accepting; on failure it returns -1, which gives an
  // invalid Descripteur and leaves errno for the caller.
  return Descripteur(::accept4(ecoute.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
}

std::string adresse_pair(const Descripteur& socket) {
  sockaddr_storage adresse{};
  socklen_t taille = sizeof adresse;
  if (::getpeername(socket.get(), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) return {};
  // INET6_ADDRSTRLEN is large enough for the text of either family.
  std::array<char, INET6_ADDRSTRLEN> texte{};
  const void* brute = nullptr;
  if (adresse.ss_family == AF_INET) {
    brute = &reinterpret_cast<const sockaddr_in*>(&adresse)->sin_addr;
  } else if (adresse.ss_family == AF_INET6) {
    brute = &reinterpret_cast<const sockaddr_in6*>(&adresse)->sin6_addr;
  } else {
    return {};
  }
  if (::inet_ntop(adresse.ss_family, brute, texte.data(), static_cast<socklen_t>(texte.size())) == nullptr) return {};
  return texte.data();
}

std::size_t relever_limite_descripteurs() {
  rlimit limite{};
  // When the limit cannot be read, 1024 is returned.
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 1024;
  if (limite.rlim_cur < limite.rlim_max) {
    rlimit relevee = limite;
    relevee.rlim_cur = limite.rlim_max;
    // If raising the limit fails, the old soft limit stays in force and is the value returned.
    if (::setrlimit(RLIMIT_NOFILE, &relevee) == 0) limite = relevee;
  }
  // An unlimited soft limit is reported as 2^20 (1048576), so callers always get a finite count.
  return limite.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20
                                          : static_cast<std::size_t>(limite.rlim_cur);
}

Resultat<std::string> adresse_locale_vers(const std::string& adresse, std::uint16_t port) {
  Descripteur sonde(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!sonde) return Erreur{description_erreur(errno)};
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  locale.sin_addr.s_addr = htonl(INADDR_ANY);
  // Binding to INADDR_ANY with port 0 leaves the local address for connect to choose.
  if (::bind(sonde.get(), reinterpret_cast<const sockaddr*>(&locale), sizeof locale) != 0) {
    return Erreur{description_erreur(errno)};
  }
  sockaddr_in cible{};
  cible.sin_family = AF_INET;
  cible.sin_port = htons(port);
  if (::inet_pton(AF_INET, adresse.c_str(), &cible.sin_addr) != 1) return Erreur{"adresse IPv4 invalide : " + adresse};
  // connect() on a datagram socket sends nothing: it only fixes the peer and picks the route.
  if (::connect(sonde.get(), reinterpret_cast<const sockaddr*>(&cible), sizeof cible) != 0) {
    return Erreur{description_erreur(errno)};
  }
  sockaddr_in choisie{};
  socklen_t taille = sizeof choisie;
  // getsockname after connect gives the source address the routing chose; only an AF_INET result
  // is accepted.
  if (::getsockname(sonde.get(), reinterpret_cast<sockaddr*>(&choisie), &taille) != 0 ||
      choisie.sin_family != AF_INET) {
    return Erreur{description_erreur(errno)};
  }
  char texte[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &choisie.sin_addr, texte, sizeof texte) == nullptr) return Erreur{description_erreur(errno)};
  return std::string(texte);
}

}  // namespace korvel::posix
