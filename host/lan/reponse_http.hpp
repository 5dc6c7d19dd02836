#pragma once
// The one response form of the LAN server: status line, type, length, no-store, close. A 304 has
// neither type nor length: it never carries a body.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvel::lan {

inline constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";
inline constexpr std::string_view TYPE_TEXTE = "text/plain";

struct ReponseHttp {
  int code = 200;
  std::string type{TYPE_TEXTE};
  std::string corps;
  // Added after the fixed ones: the browser mode's Content-Security-Policy, the snapshot's ETag.
  std::vector<std::pair<std::string, std::string>> en_tetes;
  // HEAD: the headers of the GET answer, Content-Length included, and no body.
  bool sans_corps = false;
};

[[nodiscard]] std::string_view raison(int code);

/** A compact JSON answer; invalid UTF-8 in stored values is replaced rather than thrown on. */
[[nodiscard]] ReponseHttp reponse_json(int code, const nlohmann::json& corps);

[[nodiscard]] ReponseHttp reponse_texte(int code, std::string corps);

/** Status line, headers and body, ready for the socket. */
[[nodiscard]] std::string serialiser(const ReponseHttp& reponse);

}  // namespace korvel::lan
