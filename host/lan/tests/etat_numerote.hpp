#pragma once
// A state file whose whole content follows from its revision, so that a reader can tell a file
// written whole from a torn or mixed one. Shared by the looping writer and the test that kills it.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "lan/formats.hpp"

namespace korvel::lan::test {

/** Tens of kilobytes, its size changing with the revision, as the runtime writes it. */
inline std::string texte_etat_numerote(std::uint64_t revision) {
  EtatSauvegarde etat;
  etat.revision = revision;
  const auto nombre = 400 + revision % 300;
  for (std::uint64_t i = 0; i < nombre; ++i) {
    etat.applied_op_uuids.push_back("operation-" + std::to_string(revision) + "-" + std::to_string(i) +
                                    "-0123456789abcdef0123456789abcdef");
  }
  Session session;
  session.empreinte = std::string(64, static_cast<char>('a' + revision % 6));
  session.compte_id = "c1";
  session.identifiant = "awa";
  session.cree_le_ms = static_cast<std::int64_t>(revision);
  session.expire_le_ms = static_cast<std::int64_t>(revision) + 86400000;
  etat.sessions.push_back(session);
  return nlohmann::json(etat).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace korvel::lan::test
