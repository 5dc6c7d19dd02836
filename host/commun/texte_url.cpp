#include "commun/texte_url.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvel::commun {

namespace {

int valeur_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/** Whether none of the 8 bytes at `octets` has its high bit set. */
bool huit_ascii(const char* octets) {
  std::uint64_t mot = 0;
  std::memcpy(&mot, octets, sizeof mot);
  return (mot & 0x8080808080808080U) == 0;
}

/** Length of the valid UTF-8 sequence at the start of `s`, 0 when invalid. */
std::size_t sequence_utf8(std::string_view s) {
  const auto octet = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = octet(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char min2 = 0x80;
  unsigned char max2 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) min2 = 0xA0;
    if (c == 0xED) max2 = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min2 = 0x90;
    if (c == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  if (octet(1) < min2 || octet(1) > max2) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (octet(i) < 0x80 || octet(i) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

std::string utf8_valide(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  // Valid bytes are copied a run at a time, up to each invalid one; most texts have none at all.
  std::size_t debut = 0;
  std::size_t i = 0;
  while (i < octets.size()) {
    // ASCII, most of every request, is crossed eight bytes at a time.
    while (octets.size() - i >= 8 && huit_ascii(octets.data() + i)) i += 8;
    if (i == octets.size()) break;
    if (static_cast<unsigned char>(octets[i]) < 0x80) {
      ++i;
      continue;
    }
    if (const auto n = sequence_utf8(octets.substr(i)); n != 0) {
      i += n;
      continue;
    }
    sortie.append(octets.substr(debut, i - debut));
    sortie += "\xEF\xBF\xBD";
    debut = ++i;
  }
  sortie.append(octets.substr(debut));
  return sortie;
}

std::string decoder_chemin(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size());
  // Bytes other than '+' and '%' stand for themselves: copied a run at a time.
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto special = std::min(texte.find_first_of("+%", i), texte.size());
    octets.append(texte.substr(i, special - i));
    i = special;
    if (i == texte.size()) break;
    if (texte[i] == '+') {
      octets += ' ';
      i += 1;
    } else if (i + 2 < texte.size() && valeur_hex(texte[i + 1]) >= 0 && valeur_hex(texte[i + 2]) >= 0) {
      octets += static_cast<char>(valeur_hex(texte[i + 1]) * 16 + valeur_hex(texte[i + 2]));
      i += 3;
    } else {
      octets += '%';
      i += 1;
    }
  }
  return utf8_valide(octets);
}

std::optional<std::uint64_t> entier_decimal(std::string_view texte) {
  if (texte.empty() || texte.size() > 19) return std::nullopt;
  std::uint64_t valeur = 0;
  for (const char c : texte) {
    if (c < '0' || c > '9') return std::nullopt;
    valeur = valeur * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return valeur;
}

std::string parametre_requete(std::string_view chaine, std::string_view cle) {
  while (true) {
    const auto fin = chaine.find('&');
    const auto partie = chaine.substr(0, fin);
    const auto egal = partie.find('=');
    if (partie.substr(0, egal) == cle) {
      return egal == std::string_view::npos ? std::string() : decoder_chemin(partie.substr(egal + 1));
    }
    if (fin == std::string_view::npos) return {};
    chaine.remove_prefix(fin + 1);
  }
}

}  // namespace korvel::commun
