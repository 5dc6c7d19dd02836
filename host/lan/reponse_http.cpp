/*
 * Builds the server's HTTP answers and writes each as one text. Every answer gets a status line,
 * no-store and close; every answer except a 304 also gets a type and a length. Extra headers
 * follow, then the body, unless the answer is a HEAD answer or a 304.
 */
#include "lan/reponse_http.hpp"

namespace korvel::lan {

std::string_view raison(int code) {
  switch (code) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    // Unlisted codes keep their number on the status line but take this phrase.
    default: return "Internal Server Error";
  }
}

ReponseHttp reponse_json(int code, const nlohmann::json& corps) {
  ReponseHttp reponse;
  reponse.code = code;
  reponse.type = TYPE_JSON;
  // No indentation, and non-ASCII characters are written as they are.
  reponse.corps = corps.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reponse;
}

ReponseHttp reponse_texte(int code, std::string corps) {
  ReponseHttp reponse;
  reponse.code = code;
  reponse.corps = std::move(corps);
  return reponse;
}

std::string serialiser(const ReponseHttp& reponse) {
  std::string texte;
  // About 160 bytes cover the status line and fixed headers; the body's size is added only when
  // the body will be sent.
  texte.reserve(160 + (reponse.sans_corps ? 0 : reponse.corps.size()));
  texte += "HTTP/1.1 ";
  texte += std::to_string(reponse.code);
  texte += ' ';
  texte += raison(reponse.code);
  // A 304 ends with its headers; a length there would have to be that of the full answer it stands
  // for, so none is sent.
  const bool non_modifie = reponse.code == 304;
  if (!non_modifie) {
    texte += "\r\nContent-Type: ";
    texte += reponse.type;
    texte += "\r\nContent-Length: ";
    texte += std::to_string(reponse.corps.size());
  }
  texte += "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [nom, valeur] : reponse.en_tetes) {
    texte += nom;
    texte += ": ";
    texte += valeur;
    texte += "\r\n";
  }
  texte += "\r\n";
  if (!reponse.sans_corps && !non_modifie) texte += reponse.corps;
  return texte;
}

}  // namespace korvel::lan
