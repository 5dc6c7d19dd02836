#pragma once
// korvel --navigateur: the asset store over HTTP on 127.0.0.1 only, without a window. The
// application then runs as a plain web page (a principal device without the native bridge).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "assets/magasin_actifs.hpp"
#include "commun/resultat.hpp"

namespace korvel::navigateur {

inline constexpr std::uint16_t PORT_NAVIGATEUR = 47830;

/**
 * Listens on 127.0.0.1:port (0: the system chooses), calls `pret` with the address once
 * listening, then serves until `arret` becomes true.
 */
[[nodiscard]] Resultat<Rien> servir(const actifs::MagasinActifs& magasin, std::uint16_t port,
                                    const std::function<void(const std::string& adresse)>& pret,
                                    const std::atomic<bool>& arret);

}  // namespace korvel::navigateur
