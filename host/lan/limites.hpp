#pragma once
// Every limit of the LAN server, named once. The HTTP reader, the event loop and the collaborator
// rules all take their figures from here.

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "lan/limites_enregistrement.hpp"

namespace korvel::lan {

using namespace std::chrono_literals;

// Ports: the default one, then the next ones, then whatever the system gives.
inline constexpr std::uint16_t PORT_PAR_DEFAUT = 47820;
inline constexpr std::uint32_t PORTS_ESSAYES = 10;

// Reading a request.
inline constexpr std::size_t TAILLE_BLOC_LECTURE = 4096;
inline constexpr std::size_t TETE_MAX = 65535;
inline constexpr std::uint64_t CORPS_MAX = 4194304;  // 4 MiB; larger announced lengths count as this
// Join, salt, login and logout carry a few short texts: their bodies are cut here, so an anonymous
// client cannot make the server read and parse megabytes on routes that need no more.
inline constexpr std::uint64_t CORPS_PETIT_MAX = 8192;
// A read or a write that makes no progress for this long ends the wait.
inline constexpr auto DELAI_INACTIVITE = 5s;
// Whole-head and whole-body bounds, so that a client dripping bytes cannot hold a connection.
inline constexpr auto DELAI_TETE_TOTAL = 10s;
inline constexpr auto DELAI_CORPS_TOTAL = 10s;
inline constexpr auto DELAI_ECRITURE_TOTAL = 60s;

// Request bodies nested deeper than this count as malformed (answering them would recurse). A
// record from a phone has its own, much smaller bounds (PROFONDEUR_ENREGISTREMENT_MAX and
// TAILLE_ENREGISTREMENT_MAX, from the file the web application shares).
inline constexpr std::size_t PROFONDEUR_JSON_MAX = 200;

// Largest file served from the development fallback folder.
inline constexpr std::uintmax_t FICHIER_SECOURS_MAX = std::uintmax_t{64} * 1024 * 1024;

// Event loop.
inline constexpr auto INTERVALLE_ECOUTE = 30ms;
inline constexpr auto PAUSE_ERREUR_ACCEPTATION = 60ms;
inline constexpr std::size_t FILS_TRAITEMENT = 4;
// Descriptors kept free for the state file, the asset fallback and the rest of the process.
inline constexpr std::size_t DESCRIPTEURS_RESERVES = 64;
// Bytes held for all connections together (requests being read or handled, answers being
// written); past it the connection that would add more is closed, so memory stays bounded.
inline constexpr std::size_t MEMOIRE_TAMPONS_MAX = std::size_t{256} * 1024 * 1024;
// Upper bound on open connections whatever the descriptor limit, to keep memory bounded.
inline constexpr std::size_t CONNEXIONS_MAX = 16384;

// Collaborator sessions and change intake.
inline constexpr std::size_t OPERATIONS_APPLIQUEES_MAX = 1000;
// Removals remembered for phones that refresh from an older revision; one older than the oldest kept
// gets the whole snapshot again.
inline constexpr std::size_t SUPPRESSIONS_SUIVIES_MAX = 20000;
inline constexpr std::size_t OP_UUID_MAX = 64;  // characters; longer operation ids are refused
// Sessions kept per account (the oldest give way), and how long a revoked or lapsed session is
// still remembered so that its holder reads why it ended before it is forgotten.
// Ended sessions are forgotten, in memory and in the state file, whenever sessions are looked at.
inline constexpr std::size_t SESSIONS_PAR_COMPTE_MAX = 8;
inline constexpr std::int64_t CONSERVATION_SESSION_MS = 3600000;  // 1 hour
// The phones' protocol: a login challenge is valid 2 minutes and used once; at most this many
// wait at a time (the oldest give way), and at most this many devices are known.
inline constexpr std::int64_t DUREE_DEFI_MS = 120000;
inline constexpr std::size_t DEFIS_MAX = 256;
inline constexpr std::size_t APPAREILS_MAX = 512;
inline constexpr std::int64_t INACTIVITE_SESSION_MS = 300000;  // 5 minutes
inline constexpr std::int64_t DUREE_SESSION_MS = 86400000;     // 24 hours
inline constexpr std::size_t LIBELLE_APPAREIL_MAX = 80;        // characters, not bytes

// Login throttling. Per client address the wait doubles up to the maximum; per account it stays
// at the initial wait, so a stranger cannot keep an account closed to its real user.
inline constexpr int ECHECS_AVANT_BLOCAGE = 5;
inline constexpr std::int64_t BLOCAGE_INITIAL_MS = 30000;
inline constexpr std::int64_t BLOCAGE_MAX_MS = 900000;  // 15 minutes
inline constexpr std::size_t ADRESSES_SUIVIES_MAX = 4096;

// Join throttling. Invitation codes have six digits: failed joins make a client address wait as
// failed logins do, and all addresses together may fail only so often, so that a machine on the
// Wi-Fi (or many addresses at once) cannot try codes until one fits.
inline constexpr std::size_t ECHECS_REJOINDRE_PAR_FENETRE = 30;
inline constexpr std::int64_t FENETRE_REJOINDRE_MS = 60000;  // 1 minute

// The state file: a burst of changes within this delay costs one write.
inline constexpr auto DELAI_REGROUPEMENT_FICHIER = std::chrono::milliseconds(100);

// The window's bridge waits at most this long for the shared state on the main thread; a command
// that would wait longer is answered later from the bridge's own thread.
inline constexpr auto ATTENTE_PONT_MAX = std::chrono::milliseconds(20);

}  // namespace korvel::lan
