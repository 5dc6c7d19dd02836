#pragma once
// Small helpers over POSIX TCP sockets, shared by the LAN server and the browser mode.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"
#include "platform/posix/descripteur.hpp"

namespace korvel::posix {

/** Listens on the IPv4 address (dotted) and port (0: the system chooses). */
[[nodiscard]] Resultat<Descripteur> ecouter_tcp(const std::string& adresse, std::uint16_t port);

/** Port actually bound by a listening socket. */
[[nodiscard]] Resultat<std::uint16_t> port_local(const Descripteur& socket);

[[nodiscard]] Resultat<Rien> rendre_non_bloquant(const Descripteur& socket);

/** Read and write timeouts of a connected socket. */
void fixer_delais(const Descripteur& socket, std::chrono::milliseconds delai);

/** Writes everything or fails (peer gone, timeout). Never raises SIGPIPE. */
[[nodiscard]] bool ecrire_tout(const Descripteur& socket, std::string_view octets);

/** Accepts one waiting connection, non-blocking and close-on-exec; an invalid descriptor and errno otherwise. */
[[nodiscard]] Descripteur accepter(const Descripteur& ecoute);

/** The peer's IP address of a connected socket (dotted IPv4 or IPv6 text), "" when unknown. */
[[nodiscard]] std::string adresse_pair(const Descripteur& socket);

/**
 * Raises the soft limit of open descriptors to the hard one and returns the soft limit in force.
 */
std::size_t relever_limite_descripteurs();

/**
 * Local IPv4 address the system would use to reach `adresse`:`port`, from a UDP socket that is
 * connected but never sends anything (connecting a UDP socket only asks the routing table).
 */
[[nodiscard]] Resultat<std::string> adresse_locale_vers(const std::string& adresse, std::uint16_t port);

/** The system's description of the last error, for messages. */
[[nodiscard]] std::string description_erreur(int code);

}  // namespace korvel::posix
