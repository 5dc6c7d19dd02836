/*
 * Runs the real browser server on loopback against the compiled-in store. Port 0 lets the system
 * choose, and SetUp waits for the address callback before reading the port. Each exchange opens
 * its own connection, sends one raw request and reads until the server closes. Requests cover the
 * page, routes with a query string, percent-encoded paths, HEAD, refused methods and a malformed
 * request line.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <future>
#include <thread>

#include "navigateur/serveur_navigateur.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::navigateur {
namespace {

// A real server on loopback, on a port the system chooses, stopped by the fixture.
class ServeurNavigateur : public ::testing::Test {
 protected:
  void SetUp() override {
    std::promise<std::string> adresse;
    auto future = adresse.get_future();
    // `adresse` lives on SetUp's stack; SetUp blocks in future.get() until the callback has set
    // it.
    fil_ = std::thread([this, &adresse] {
      const auto resultat = servir(
          actifs::magasin_integre(), 0, [&](const std::string& a) { adresse.set_value(a); }, arret_);
      (void)resultat;
    });
    const auto texte = future.get();
    port_ = static_cast<std::uint16_t>(std::stoi(texte.substr(texte.rfind(':') + 1)));
  }
  void TearDown() override {
    // Raising the flag makes `servir` return, so the join ends.
    arret_ = true;
    fil_.join();
  }

  std::string echanger(const std::string& requete) const {
    posix::Descripteur client(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port_);
    ::inet_pton(AF_INET, "127.0.0.1", &adresse.sin_addr);
    // A failed connection returns an empty string, which the test's expectations then reject.
    if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) return {};
    posix::fixer_delais(client, std::chrono::seconds(5));
    if (!posix::ecrire_tout(client, requete)) return {};
    std::string reponse;
    std::array<char, 8192> tampon{};
    // Reads until the server closes (recv returns 0) or an error or the 5 s timeout returns -1.
    for (ssize_t lus; (lus = ::recv(client.get(), tampon.data(), tampon.size(), 0)) > 0;) {
      reponse.append(tampon.data(), static_cast<std::size_t>(lus));
    }
    return reponse;
  }

  std::atomic<bool> arret_{false};
  std::thread fil_;
  std::uint16_t port_ = 0;
};

TEST_F(ServeurNavigateur, SertLaPageLesIconesEtLesRoutes) {
  const auto page = echanger("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page.substr(0, 80);
  EXPECT_NE(page.find("Content-Type: text/html\r\n"), std::string::npos);
  EXPECT_NE(page.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);

  const auto route = echanger("GET /rejoindre-equipe?invite=123456 HTTP/1.1\r\n\r\n");
  // From the blank line on, the route's body matches the page's: the query string does not change
  // what is served.
  EXPECT_EQ(route.substr(route.find("\r\n\r\n")), page.substr(page.find("\r\n\r\n")));

  // %2E is decoded to '.', so the SVG is served, and it comes without the Content-Security-Policy
  // header the page carries.
  const auto icone = echanger("GET /icones/cadenas%2Esvg HTTP/1.1\r\n\r\n");
  EXPECT_NE(icone.find("Content-Type: image/svg+xml\r\n"), std::string::npos);
  EXPECT_EQ(icone.find("Content-Security-Policy"), std::string::npos);
}

TEST_F(ServeurNavigateur, TeteSansCorpsEtMethodesRefusees) {
  const auto tete = echanger("HEAD /index.html HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(tete.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(tete.ends_with("\r\n\r\n"));
  EXPECT_EQ(tete.find("<html"), std::string::npos);
  EXPECT_TRUE(echanger("POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n").starts_with("HTTP/1.1 405 "));
  // The window's file endpoint is served by its own scheme only, never over HTTP.
  for (const std::string_view cible :
       {"/_enregistrement?dossier=KORVEL&nom=a.json", "/_enregistrement/0123?position=0"}) {
    const auto reponse = echanger("POST " + std::string(cible) + " HTTP/1.1\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_TRUE(reponse.starts_with("HTTP/1.1 405 ")) << cible;
  }
  EXPECT_TRUE(echanger("n'importe quoi\r\n\r\n").starts_with("HTTP/1.1 400 "));
}

}  // namespace
}  // namespace korvel::navigateur
