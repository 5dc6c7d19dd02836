#pragma once
// Helpers shared by the LAN tests: a private data folder, and a raw HTTP client on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/posix/sockets.hpp"

namespace korvel::lan::test {

/** A fresh folder used as $XDG_DATA_HOME, so no test ever writes into the real home. */
class DossierDonnees {
 public:
  DossierDonnees() {
    static std::atomic<int> numero{0};
    chemin_ = std::filesystem::temp_directory_path() /
              ("korvel-lan-" + std::to_string(::getpid()) + "-" + std::to_string(numero++));
    std::filesystem::remove_all(chemin_);
    std::filesystem::create_directories(chemin_);
    ::setenv("XDG_DATA_HOME", chemin_.c_str(), 1);
  }
  DossierDonnees(const DossierDonnees&) = delete;
  DossierDonnees& operator=(const DossierDonnees&) = delete;
  ~DossierDonnees() {
    ::unsetenv("XDG_DATA_HOME");
    std::error_code erreur;
    std::filesystem::remove_all(chemin_, erreur);
  }
  [[nodiscard]] const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

/**
 * Connects to 127.0.0.1. `source` picks another loopback address for the client's side (as a
 * second device would have its own address); the server is still reached on 127.0.0.1.
 */
inline posix::Descripteur connecter_local(std::uint16_t port, const char* source = nullptr) {
  posix::Descripteur client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (source != nullptr) {
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &locale.sin_addr);
    if (::bind(client.get(), reinterpret_cast<const sockaddr*>(&locale), sizeof locale) != 0) return {};
  }
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &adresse.sin_addr);
  if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) return {};
  posix::fixer_delais(client, std::chrono::seconds(20));
  return client;
}

/** Everything the server sends until it closes. */
inline std::string lire_jusqua_fermeture(const posix::Descripteur& client) {
  std::string reponse;
  std::array<char, 16384> tampon{};
  for (ssize_t lus; (lus = ::recv(client.get(), tampon.data(), tampon.size(), 0)) > 0;) {
    reponse.append(tampon.data(), static_cast<std::size_t>(lus));
  }
  return reponse;
}

inline std::string echanger(std::uint16_t port, const std::string& requete, const char* source = nullptr) {
  const auto client = connecter_local(port, source);
  if (!client || !posix::ecrire_tout(client, requete)) return {};
  return lire_jusqua_fermeture(client);
}

struct Reponse {
  int code = 0;
  std::string tete;
  std::string corps;
  /** The body as JSON; an empty object when it is not (a sealed answer, a page). */
  [[nodiscard]] nlohmann::json json() const {
    auto valeur = nlohmann::json::parse(corps, nullptr, false);
    return valeur.is_discarded() ? nlohmann::json::object() : valeur;
  }
  [[nodiscard]] bool a_en_tete(const std::string& ligne) const {
    return tete.find("\r\n" + ligne + "\r\n") != std::string::npos;
  }
};

inline Reponse analyser(const std::string& brute) {
  Reponse reponse;
  const auto fin = brute.find("\r\n\r\n");
  if (brute.size() < 12 || fin == std::string::npos) return reponse;
  reponse.code = std::stoi(brute.substr(9, 3));
  reponse.tete = brute.substr(0, fin + 2);
  reponse.corps = brute.substr(fin + 4);
  return reponse;
}

/** A request as the application sends it: Host the server's address, posts typed as JSON. */
inline Reponse requete(std::uint16_t port, const std::string& methode, const std::string& cible,
                       const std::string& corps = {}, const std::string& en_tetes = {}, const char* source = nullptr) {
  const bool type_donne = en_tetes.find("Content-Type:") != std::string::npos;
  const std::string type = methode == "POST" && !type_donne ? "Content-Type: application/json\r\n" : "";
  return analyser(echanger(port,
                           methode + " " + cible + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                               type + en_tetes + "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps,
                           source));
}

}  // namespace korvel::lan::test
