/*
 * Table-driven tests of the LAN server's building blocks. They cover header values (content
 * length, bearer token, path and query decoding, UTF-8 repair), head parsing and incremental
 * reading, response serialization and ETag matching. They also cover JSON bodies, tokens and
 * hashing, ISO dates, fallback MIME types, refusal codes, package names, and the addresses and
 * ports the runtime offers. Each test feeds literal inputs and compares exact outputs; no state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "lan/codes_refus.hpp"
#include "lan/fichier_etat.hpp"
#include "lan/fichiers_statiques.hpp"
#include "lan/formats.hpp"
#include "lan/limites.hpp"
#include "lan/noms_communs.hpp"
#include "lan/reponse_http.hpp"
#include "lan/requete_http.hpp"
#include "lan/routeur_lan.hpp"
#include "lan/runtime_lan.hpp"
#include "platform/posix/sockets.hpp"

namespace korvel::lan {
namespace {

TEST(Protocole, LongueurDeContenu) {
  // Only decimal digits, with an optional leading plus, are read; any other form gives 0. Values
  // above 4194304 are clamped to CORPS_MAX. A value that overflows 64 bits, such as
  // 18446744073709551616, gives 0 instead.
  const std::pair<std::string_view, std::uint64_t> cas[] = {
      {"10", 10},
      {"+10", 10},
      {"0", 0},
      {"", 0},
      {"+", 0},
      {"-5", 0},
      {"1e3", 0},
      {" 7", 0},
      {"0x10", 0},
      {"4194304", 4194304},
      {"4194305", CORPS_MAX},
      {"18446744073709551615", CORPS_MAX},
      {"18446744073709551616", 0},
      {"99999999999999999999999", 0},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(lire_longueur_contenu(texte), attendu) << texte;
}

TEST(Protocole, JetonPorteur) {
  // Only "Bearer" and "bearer" are accepted as schemes. The token is trimmed of surrounding
  // spaces, and a missing token gives an empty one.
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"Bearer abc", "abc"}, {"bearer abc", "abc"}, {"BEARER abc", ""}, {"Bearer  abc  ", "abc"}, {"Bearer", ""},
      {"Bearer ", ""},       {"Basic abc", ""},     {"Bearerabc", ""},  {"Bearer x", "x"},
  };
  for (const auto& [valeur, attendu] : cas) EXPECT_EQ(extraire_jeton(valeur), attendu) << valeur;
}

TEST(Protocole, DecodageDesChemins) {
  // "+" becomes a space and valid %XX escapes are decoded; a malformed escape is kept literally.
  // For "%%41", the first "%" stays and "%41" becomes "A". Invalid decoded UTF-8 turns into
  // U+FFFD, and "%2e%2e" comes out as "..".
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"/a+b", "/a b"},
      {"/%41%62", "/Ab"},
      {"/100%", "/100%"},
      {"/%zz", "/%zz"},
      {"/%4", "/%4"},
      {"/caf%C3%A9", "/café"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%2e%2e/x", "/../x"},
      {"/%C3", "/\xEF\xBF\xBD"},
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
      {"+", " "},
      {"%", "%"},
      {"%%41", "%A"},
      {"++a%20b+", "  a b "},
      {"/x/y%", "/x/y%"},
      {"/x%4", "/x%4"},
      {"/x%41", "/xA"},
      {"/caf\xC3\xA9%2B", "/caf\xC3\xA9+"},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(decoder_chemin(texte), attendu) << texte;
}

// Every invalid byte becomes one U+FFFD and the text around it is kept as it was, at the start, in
// the middle and at the end of a run of valid bytes.
TEST(Protocole, Utf8Valide) {
  // R is U+FFFD encoded in UTF-8.
  const std::string_view R = "\xEF\xBF\xBD";
  // Replacement is per byte, not per sequence: the overlong "\xE0\x80\xAF" gives three R.
  // "\xC3\xC3\xA9" gives one R, because the cut lead byte alone is replaced and the valid pair
  // after it is kept. NUL bytes pass through unchanged.
  const std::pair<std::string_view, std::string> cas[] = {
      {"", ""},
      {"abc", "abc"},
      {std::string_view("a\0b", 3), std::string("a\0b", 3)},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
      // Overlong forms.
      {"a\xC0\xAF"
       "b",
       "a" + std::string(R) + std::string(R) + "b"},
      {"\xC1\xBF", std::string(R) + std::string(R)},
      {"\xE0\x80\xAF", std::string(R) + std::string(R) + std::string(R)},
      {"\xF0\x80\x80\xAF", std::string(R) + std::string(R) + std::string(R) + std::string(R)},
      // Surrogates, and code points past U+10FFFF.
      {"\xED\xA0\x80x", std::string(R) + std::string(R) + std::string(R) + "x"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"\xF4\x90\x80\x80", std::string(R) + std::string(R) + std::string(R) + std::string(R)},
      {"\xF5\x80", std::string(R) + std::string(R)},
      // Truncated sequences, at the end and before other bytes.
      {"ab\xC3", "ab" + std::string(R)},
      {"\xE2\x82", std::string(R) + std::string(R)},
      {"\xF0\x9F\x98", std::string(R) + std::string(R) + std::string(R)},
      {"\xE2\x82z\xC3\xA9", std::string(R) + std::string(R) + "z\xC3\xA9"},
      {"\xC3\xC3\xA9", std::string(R) + "\xC3\xA9"},
      // Lone continuation bytes.
      {"\x80\xBFok", std::string(R) + std::string(R) + "ok"},
      {"\xFF", std::string(R)},
  };
  for (const auto& [octets, attendu] : cas) {
    // PrintToString shows the raw bytes of a failing case readably.
    EXPECT_EQ(utf8_valide(octets), attendu) << testing::PrintToString(std::string(octets));
  }
}

TEST(Protocole, ParametresDeRequete) {
  // Keys match whole names only, and values are decoded like paths. A value may contain "=", and a
  // key without "=" or absent gives an empty value.
  EXPECT_EQ(parametre_requete("identifiant=Awa+Diop&x=1", "identifiant"), "Awa Diop");
  EXPECT_EQ(parametre_requete("x=1&identifiant=%61b", "identifiant"), "ab");
  EXPECT_EQ(parametre_requete("identifiantx=1", "identifiant"), "");
  EXPECT_EQ(parametre_requete("identifiant", "identifiant"), "");
  EXPECT_EQ(parametre_requete("", "identifiant"), "");
  EXPECT_EQ(parametre_requete("identifiant=a=b", "identifiant"), "a=b");
}

TEST(Protocole, TeteDeRequete) {
  // Method and path are split on runs of white space, and the query string is cut off the path.
  // For both Authorization and Content-Length the last occurrence wins: "+12" overrides 5. A line
  // without a colon is skipped, and a space before the colon still matches the name.
  const auto requete = analyser_tete(
      "POST  /api/wifi/mutate?x=1 HTTP/1.1\r\nContent-Length: 5\r\nAUTHORIZATION: Bearer t1\r\n"
      "authorization :  bearer t2 \r\nsans deux points\r\ncontent-length: +12");
  EXPECT_FALSE(requete.ligne_invalide);
  EXPECT_EQ(requete.methode, "POST");
  EXPECT_EQ(requete.chemin, "/api/wifi/mutate");
  EXPECT_EQ(requete.chaine_requete, "x=1");
  EXPECT_EQ(requete.jeton, "t2");  // the last occurrence wins
  EXPECT_EQ(requete.longueur_contenu, 12U);
  // A request line of fewer than three parts is invalid.
  EXPECT_TRUE(analyser_tete("GET").ligne_invalide);
  EXPECT_TRUE(analyser_tete("").ligne_invalide);

  // Names in any case, only whole names, values trimmed of every kind of white space.
  const auto autre = analyser_tete(
      "GET\v\f/a%20b\t\tHTTP/1.1\r\nHOST: h\xC3\xA9\r\nHosts: x\r\nOrIgIn:\t\vo \r\ncontent-TYPE: text/plain\r\n"
      "If-None-Match: \"a\"\r\nIF-NONE-MATCH: \"b\"\r\nx-host: y");
  EXPECT_FALSE(autre.ligne_invalide);
  EXPECT_EQ(autre.methode, "GET");
  EXPECT_EQ(autre.chemin, "/a b");
  EXPECT_EQ(autre.hote, "h\xC3\xA9");
  EXPECT_EQ(autre.origine, "o");
  EXPECT_EQ(autre.type_contenu, "text/plain");
  EXPECT_EQ(autre.etiquettes_connues, "\"a\", \"b\"");
  EXPECT_TRUE(autre.jeton.empty());
}

TEST(Protocole, LectureIncrementale) {
  AnalyseurRequete analyseur;
  // The head stays incomplete until the blank line has fully arrived, here split as "\r", "\n\r"
  // and "\n".
  EXPECT_EQ(analyseur.ajouter("POST /x HTTP/1.1\r\nContent-Length: 4\r"), AnalyseurRequete::Etat::Tete);
  EXPECT_EQ(analyseur.ajouter("\n\r"), AnalyseurRequete::Etat::Tete);
  EXPECT_EQ(analyseur.ajouter("\nab"), AnalyseurRequete::Etat::Corps);
  // Bytes past Content-Length, "EXTRA" here, are dropped from the body.
  EXPECT_EQ(analyseur.ajouter("cdEXTRA"), AnalyseurRequete::Etat::Complete);
  EXPECT_EQ(analyseur.requete().corps, "abcd");

  AnalyseurRequete court;
  EXPECT_EQ(court.ajouter("POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd"), AnalyseurRequete::Etat::Corps);
  // Closing the body early completes the request with the four bytes received out of the ten
  // announced.
  court.clore_corps();
  EXPECT_EQ(court.etat(), AnalyseurRequete::Etat::Complete);
  EXPECT_EQ(court.requete().corps, "abcd");

  AnalyseurRequete enorme;
  const std::string bloc(TAILLE_BLOC_LECTURE, 'a');
  auto etat = AnalyseurRequete::Etat::Tete;
  // Blocks without any line end keep the head open; once more than TETE_MAX bytes have been fed,
  // the parser rejects the request and the loop stops.
  for (std::size_t lus = 0; lus <= TETE_MAX && etat == AnalyseurRequete::Etat::Tete; lus += bloc.size()) {
    etat = enorme.ajouter(bloc);
  }
  EXPECT_EQ(etat, AnalyseurRequete::Etat::Rejetee);
}

TEST(Protocole, FormeDesReponses) {
  auto reponse = reponse_json(409, {{"ok", false}});
  // The header order is fixed, and Content-Length 12 is the byte length of {"ok":false}.
  EXPECT_EQ(serialiser(reponse),
            "HTTP/1.1 409 Conflict\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 12\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"ok\":false}");
  // Without body, the headers, length included, are kept and only the body bytes are dropped.
  reponse.sans_corps = true;
  EXPECT_TRUE(
      serialiser(reponse).ends_with("Content-Length: 12\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"));
  // A code missing from the table, 302 here, falls back to "Internal Server Error".
  const std::pair<int, std::string_view> raisons[] = {{200, "OK"},
                                                      {204, "No Content"},
                                                      {304, "Not Modified"},
                                                      {400, "Bad Request"},
                                                      {401, "Unauthorized"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {405, "Method Not Allowed"},
                                                      {409, "Conflict"},
                                                      {500, "Internal Server Error"},
                                                      {302, "Internal Server Error"}};
  for (const auto& [code, texte] : raisons) EXPECT_EQ(raison(code), texte);

  // A 304 ends with its headers: no type, no length, no body, whatever it was given.
  ReponseHttp inchange;
  inchange.code = 304;
  inchange.corps = "ignoré";
  // Extra headers follow the fixed Cache-Control and Connection lines.
  inchange.en_tetes.emplace_back("ETag", R"("7-00ff")");
  EXPECT_EQ(serialiser(inchange),
            "HTTP/1.1 304 Not Modified\r\nCache-Control: no-store\r\nConnection: close\r\nETag: \"7-00ff\"\r\n\r\n");
}

TEST(Protocole, EtiquettesConnues) {
  const std::string_view etiquette = R"("12-0a1b2c3d4e5f6789")";
  // Each case is a full If-None-Match value checked against the quoted tag above.
  const std::pair<std::string_view, bool> cas[] = {
      {R"("12-0a1b2c3d4e5f6789")", true},
      {R"(W/"12-0a1b2c3d4e5f6789")", true},  // weak comparison
      {R"(  "12-0a1b2c3d4e5f6789"  )", true},
      {"*", true},
      {" * ", true},
      {R"("autre", "12-0a1b2c3d4e5f6789")", true},
      {R"("a,b",W/"12-0a1b2c3d4e5f6789")", true},  // a comma inside a tag does not split it
      {R"(, ,"12-0a1b2c3d4e5f6789",)", true},
      {R"(x, "12-0a1b2c3d4e5f6789")", true},  // a malformed member names nothing, the next one counts
      {"", false},
      {R"("autre")", false},
      {R"(W/"autre", "13-0a1b2c3d4e5f6789")", false},
      {"12-0a1b2c3d4e5f6789", false},         // not quoted
      {R"("12-0A1B2C3D4E5F6789")", false},    // tags are compared exactly
      {R"(w/"12-0a1b2c3d4e5f6789")", false},  // the weak prefix is written in capitals
      {R"("12-0a1b2c3d4e5f6789)", false},     // never closed
      {R"("12-0a1b2c3d4e5f6789" x)", true},
      {R"("autre", *)", false},  // "*" stands alone or not at all
  };
  for (const auto& [liste, attendu] : cas) EXPECT_EQ(etiquette_connue(liste, etiquette), attendu) << liste;

  // Two If-None-Match headers are joined into one list, and the weak W/"b" still matches "b".
  const auto requete =
      analyser_tete("GET /api/wifi/snapshot HTTP/1.1\r\nIf-None-Match: \"a\"\r\nif-none-match:  W/\"b\" \r\nHost: x");
  EXPECT_EQ(requete.etiquettes_connues, R"("a", W/"b")");
  EXPECT_TRUE(etiquette_connue(requete.etiquettes_connues, R"("b")"));
}

TEST(Protocole, CorpsJson) {
  // Anything but a JSON object reads as an empty object: empty text, an array, a bad literal,
  // truncated text, a bare string, or invalid UTF-8 inside a string.
  EXPECT_EQ(corps_json(R"({"a":1})"), nlohmann::json({{"a", 1}}));
  for (const std::string texte : {"", "[1]", "nul", "{\"a\":", "\"x\"", "{\"a\":\"\xFF\"}"}) {
    EXPECT_EQ(corps_json(texte), nlohmann::json::object()) << texte;
  }
  // Nesting 100000 levels deep also reads as an empty object.
  EXPECT_EQ(corps_json("{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"),
            nlohmann::json::object());
}

TEST(Protocole, Jetons) {
  std::set<std::string> vus;
  for (int i = 0; i < 200; ++i) {
    // Tokens are 64 lowercase hex characters, and 200 calls with the same time argument still give
    // 200 distinct tokens.
    const auto jeton = nouveau_jeton(1700000000000);
    EXPECT_EQ(jeton.size(), 64U);
    EXPECT_EQ(jeton.find_first_not_of("0123456789abcdef"), std::string::npos);
    vus.insert(jeton);
  }
  EXPECT_EQ(vus.size(), 200U);
  EXPECT_TRUE(egal_temps_constant("abc", "abc"));
  EXPECT_FALSE(egal_temps_constant("abc", "abd"));
  // Texts of different lengths are never equal.
  EXPECT_FALSE(egal_temps_constant("abc", "abcd"));
  // The hash depends on its key and on every byte of the message.
  EXPECT_NE(siphash13({1, 2}, "abcdefghi"), siphash13({1, 3}, "abcdefghi"));
  EXPECT_NE(siphash13({1, 2}, "abcdefghi"), siphash13({1, 2}, "abcdefghj"));
}

TEST(Protocole, DatesIso) {
  EXPECT_EQ(iso_utc(0), "1970-01-01T00:00:00.000Z");
  // 2000-02-29 checks the leap day of a century year divisible by 400.
  EXPECT_EQ(iso_utc(951782400123), "2000-02-29T00:00:00.123Z");
  EXPECT_EQ(iso_utc(1765584000999), "2025-12-13T00:00:00.999Z");
  // -1 ms falls on the previous millisecond, so the division rounds down before the epoch rather
  // than toward zero.
  EXPECT_EQ(iso_utc(-1), "1969-12-31T23:59:59.999Z");
}

TEST(Protocole, TypesDuDossierDeSecours) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"a.HTML", "text/html; charset=utf-8"},
      {"x.mjs", "application/javascript; charset=utf-8"},
      {"a.jpeg", "image/jpeg"},
      {"f.woff2", "font/woff2"},
      {"x.bin", "application/octet-stream"},
      {"js", "application/octet-stream"},
  };
  for (const auto& [nom, type] : cas) EXPECT_EQ(type_mime_dist(nom), type) << nom;
}

TEST(Protocole, CodesDeRefus) {
  std::set<std::string_view> textes;
  // Each refusal text must be unique, non-empty, made of lowercase letters and underscores, and
  // must neither start nor end with an underscore. It must also convert to and from its code.
  for (const auto& [code, texte] : CODES_REFUS) {
    EXPECT_TRUE(textes.insert(texte).second) << texte << " deux fois";
    EXPECT_FALSE(texte.empty());
    EXPECT_EQ(texte.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos) << texte;
    EXPECT_NE(texte.front(), '_') << texte;
    EXPECT_NE(texte.back(), '_') << texte;
    EXPECT_EQ(to_string(code), texte);
    EXPECT_EQ(code_refus(texte), code) << texte;
  }
  // A sentence or an empty text names no code.
  EXPECT_EQ(code_refus("Session expirée"), std::nullopt);
  EXPECT_EQ(code_refus(""), std::nullopt);
}

TEST(Protocole, CorpsDeRefus) {
  const Refus refus{CodeRefus::session_revoquee, "Session révoquée par le Propriétaire."};
  const nlohmann::json ecrit = refus;
  // nlohmann's default object sorts its keys, and "ok":false is always added.
  EXPECT_EQ(ecrit.dump(), R"({"code":"session_revoquee","erreur":"Session révoquée par le Propriétaire.","ok":false})");
  const auto relu = ecrit.get<Refus>();
  EXPECT_EQ(relu.code, CodeRefus::session_revoquee);
  EXPECT_EQ(relu.erreur, refus.erreur);
  // Read leniently: an unknown or ill-typed code is no code, a missing message an empty one.
  for (const auto* corps : {R"({"code":"nouveau_code","erreur":"x"})", R"({"code":3,"erreur":"x"})", R"([1])"}) {
    const auto lu = nlohmann::json::parse(corps).get<Refus>();
    EXPECT_EQ(lu.code, std::nullopt) << corps;
  }
  EXPECT_EQ(nlohmann::json::parse(R"({"code":"conflit"})").get<Refus>().erreur, "");
  // Without a code, the "code" member is left out entirely.
  EXPECT_EQ(nlohmann::json(Refus{std::nullopt, "x"}), nlohmann::json({{"ok", false}, {"erreur", "x"}}));
}

TEST(Protocole, PaquetAssaini) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"com.korvel.agence_immobiliere", "com.korvel.agence_immobiliere"},
      {"  ..a/b..  ", "a_b"},
      {"a..b", "com.korvel.app"},
      {"...", "com.korvel.app"},
      {"", "com.korvel.app"},
      {"é", "__"},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(assainir_paquet(std::string(texte)), attendu) << texte;
}

TEST(Protocole, AdressesEtPorts) {
  for (const auto* bonne : {"192.168.1.20", "10.1.2.3", "172.16.4.5"}) EXPECT_TRUE(adresse_annoncable(bonne)) << bonne;
  for (const auto* mauvaise : {"127.0.0.1", "127.1.2.3", "0.0.0.0", "169.254.3.4", "", "::1", "1.2.3",
                               "4294967297.1.1.1", "+192.168.1.2", "192.168.1.2 ", "192.168.1.256"}) {
    EXPECT_FALSE(adresse_annoncable(mauvaise)) << mauvaise;
  }
  // Port 0 yields 47820 through 47829. Near the top the list is cut short: 65530 gives five ports
  // and 65535 none.
  EXPECT_EQ(RuntimeLan::ports_a_essayer(0).front(), 47820);
  EXPECT_EQ(RuntimeLan::ports_a_essayer(0).back(), 47829);
  EXPECT_EQ(RuntimeLan::ports_a_essayer(65530).size(), 5U);
  EXPECT_TRUE(RuntimeLan::ports_a_essayer(65535).empty());
  // A connected datagram socket only asks the routing table: loopback answers loopback.
  const auto locale = posix::adresse_locale_vers("127.0.0.1", 80);
  ASSERT_TRUE(locale.ok()) << locale.erreur();
  EXPECT_EQ(locale.valeur(), "127.0.0.1");
  EXPECT_EQ(RuntimeLan(OptionsRuntime{nullptr, {"127.0.0.1"}}).sonder_adresse_locale(), "127.0.0.1");
}

}  // namespace
}  // namespace korvel::lan
