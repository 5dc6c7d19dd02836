/*
 * Holds the process's small cryptographic helpers: a 128-bit random key, a keyed SipHash-1-3,
 * 64-character hexadecimal tokens, a SHA-256 hexadecimal fingerprint, and a comparison whose time
 * does not depend on where two equal-length texts differ. `nouveau_jeton` draws its key once per
 * process through `cles_aleatoires` and hashes the time, an atomic counter and a block number with
 * `siphash13`. `empreinte_jeton` runs `sha256` and writes its 32 bytes in hexadecimal.
 */
#include "commun/jeton.hpp"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace korvel::commun {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void tour(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

// Little-endian: p[0] = 0x01 and the other seven bytes zero give 1.
std::uint64_t lire_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::atomic<std::uint64_t> compteur{0};

}  // namespace

std::array<std::uint64_t, 2> cles_aleatoires() {
  std::array<unsigned char, 16> octets{};
  std::size_t lus = 0;
  // Loops because getrandom may return fewer bytes than asked; EINTR retries, while 0 or any other
  // error stops and falls back.
  while (lus < octets.size()) {
    const auto n = ::getrandom(octets.data() + lus, octets.size() - lus, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  if (lus < octets.size()) {
    // Kernels without getrandom: the library's non-deterministic source.
    std::random_device source;
    // Overwrites all sixteen bytes, not just the missing ones; each draw keeps only the low byte
    // of the source's value.
    for (auto& octet : octets) octet = static_cast<unsigned char>(source());
  }
  return {lire_le64(octets.data()), lire_le64(octets.data() + 8)};
}

std::uint64_t siphash13(const std::array<std::uint64_t, 2>& cle, std::string_view message) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ cle[0];
  std::uint64_t v1 = 0x646f72616e646f6dULL ^ cle[1];
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ cle[0];
  std::uint64_t v3 = 0x7465646279746573ULL ^ cle[1];
  const auto* p = reinterpret_cast<const unsigned char*>(message.data());
  // The full 8-byte words go through one round each; a message of 27 bytes gives 24 here and 3
  // tail bytes.
  const std::size_t complets = message.size() / 8 * 8;
  for (std::size_t i = 0; i < complets; i += 8) {
    const auto m = lire_le64(p + i);
    v3 ^= m;
    tour(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The final word carries the length modulo 256 in its top byte and the 0 to 7 tail bytes below
  // it; for 24 bytes it is 0x18 followed by seven zero bytes.
  std::uint64_t b = static_cast<std::uint64_t>(message.size()) << 56;
  for (std::size_t i = complets; i < message.size(); ++i) b |= static_cast<std::uint64_t>(p[i]) << (8 * (i - complets));
  v3 ^= b;
  tour(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  // Three finalization rounds after one round per word: the 1-3 of the name.
  for (int i = 0; i < 3; ++i) tour(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string nouveau_jeton(std::int64_t maintenant_ms) {
  // Drawn on first use and kept for the whole process, so every token of a run shares one key.
  static const auto cle = cles_aleatoires();
  // Distinct for each call across threads, so two tokens made in the same millisecond still hash
  // different messages.
  const auto numero = compteur.fetch_add(1);
  std::string jeton;
  jeton.reserve(64);
  // Four blocks of sixteen hex digits give the 64 characters; the block number makes each block's
  // 24-byte message different.
  for (std::uint64_t bloc = 0; bloc < 4; ++bloc) {
    std::array<unsigned char, 24> message{};
    const std::array<std::uint64_t, 3> valeurs = {static_cast<std::uint64_t>(maintenant_ms), numero, bloc};
    for (std::size_t v = 0; v < 3; ++v) {
      for (std::size_t o = 0; o < 8; ++o) message[v * 8 + o] = static_cast<unsigned char>(valeurs[v] >> (8 * o));
    }
    const auto h = siphash13(cle, std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
    // Sixteen lowercase hexadecimal digits, most significant first.
    constexpr std::string_view CHIFFRES = "0123456789abcdef";
    for (int decalage = 60; decalage >= 0; decalage -= 4) jeton += CHIFFRES[(h >> decalage) & 0xFU];
  }
  return jeton;
}

namespace {

constexpr std::array<std::uint32_t, 64> K_SHA256 = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void bloc_sha256(std::array<std::uint32_t, 8>& h, const unsigned char* bloc) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{bloc[4 * i]} << 24) | (std::uint32_t{bloc[4 * i + 1]} << 16) |
           (std::uint32_t{bloc[4 * i + 2]} << 8) | std::uint32_t{bloc[4 * i + 3]};
  }
  for (std::size_t i = 16; i < 64; ++i) {
    const auto s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const auto s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  auto [a, b, c, d, e, f, g, hh] = h;
  for (std::size_t i = 0; i < 64; ++i) {
    const auto t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K_SHA256[i] + w[i];
    const auto t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += hh;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view message) {
  std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::size_t position = 0;
  const auto* octets = reinterpret_cast<const unsigned char*>(message.data());
  // Every full 64-byte block is compressed straight from the message; only the remainder is
  // copied.
  for (; position + 64 <= message.size(); position += 64) bloc_sha256(h, octets + position);
  // The last bytes, the 0x80 marker and the length in bits fill one or two final blocks.
  std::array<unsigned char, 128> fin{};
  const std::size_t reste = message.size() - position;
  for (std::size_t i = 0; i < reste; ++i) fin[i] = octets[position + i];
  fin[reste] = 0x80;
  // The 0x80 byte and the 8 length bytes need 9 bytes: 55 remaining bytes fit one block (55 + 9 =
  // 64), 56 need two; an empty message gives one block starting with 0x80.
  const std::size_t blocs = reste + 9 <= 64 ? 1 : 2;
  const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
  // The length in bits goes big-endian into the last 8 bytes of the last block used.
  for (std::size_t i = 0; i < 8; ++i) fin[blocs * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t i = 0; i < blocs; ++i) bloc_sha256(h, fin.data() + 64 * i);
  std::array<std::uint8_t, 32> sortie{};
  for (std::size_t i = 0; i < 8; ++i) {
    // Each state word is written big-endian, most significant byte first.
    for (std::size_t j = 0; j < 4; ++j) sortie[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
  }
  return sortie;
}

std::string empreinte_jeton(std::string_view jeton) {
  static constexpr std::string_view HEX = "0123456789abcdef";
  std::string texte;
  texte.reserve(64);
  for (const auto octet : sha256(jeton)) {
    // High nibble first, giving 64 lowercase hex characters.
    texte += HEX[octet >> 4];
    texte += HEX[octet & 0x0FU];
  }
  return texte;
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
  // Texts of different lengths are refused at once, so only the length affects how long this
  // takes.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Every byte pair is compared and the differences are ORed together, with no early exit at the
    // first mismatch.
    difference =
        static_cast<unsigned char>(difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  }
  return difference == 0;
}

}  // namespace korvel::commun
