#pragma once
// The LAN server's routing table: the API under "/api/wifi/", the web application for the rest.

#include <cstddef>
#include <string_view>

#include "assets/magasin_actifs.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"

namespace korvel::lan {

class AccesApi;

/** False when brackets in `texte` (outside JSON texts) nest deeper than `maximum`. */
[[nodiscard]] bool profondeur_acceptable(std::string_view texte, std::size_t maximum);

/** A JSON body, or {} when it is not a valid (and reasonably shallow) JSON object. */
[[nodiscard]] nlohmann::json corps_json(const std::string& corps);

[[nodiscard]] ReponseHttp router_lan(AccesApi& runtime, const actifs::MagasinActifs* magasin, RequeteHttp& requete);

}  // namespace korvel::lan
