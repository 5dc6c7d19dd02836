#pragma once
// Static answers of the LAN server: the web application's files from the asset store, and its
// page with the marker that tells it it runs on a secondary device.

#include <filesystem>
#include <string>
#include <string_view>

#include "assets/magasin_actifs.hpp"
#include "lan/reponse_http.hpp"

namespace korvel::lan {

inline constexpr std::string_view MARQUEUR_HOTE = R"(<meta name="korvel-wifi-host" content="1" />)";

/** MIME type of a file read from the build folder, by its ending (ASCII case-insensitive). */
[[nodiscard]] std::string type_mime_dist(std::string_view nom);

/** The page with the marker before "</head>" (or in front of it when it has none). */
[[nodiscard]] ReponseHttp page_marquee(const actifs::MagasinActifs* magasin);

/**
 * GET or HEAD of a path that is not an API route. `dossier_secours` ("../dist" of the working
 * folder) is read only when the store yields nothing.
 */
[[nodiscard]] ReponseHttp servir_statique(const actifs::MagasinActifs* magasin, const std::string& chemin,
                                          const std::filesystem::path& dossier_secours = "../dist");

}  // namespace korvel::lan
