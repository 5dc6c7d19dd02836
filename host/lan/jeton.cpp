/*
 * Produces the server's random tokens and compares them. A 128-bit key, read once from getrandom
 * (or from std::random_device when getrandom comes up short), keys SipHash-1-3. nouveau_jeton runs
 * that hash four times over the time, a process-wide counter and a block index, giving 64
 * hexadecimal characters.
 */
#include "lan/jeton.hpp"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace korvel::lan {

namespace {

// Valid only for b from 1 to 63; the rounds use only 13, 16, 17, 21 and 32.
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

// Little-endian: p[0] lands in the low byte, so the bytes 01 00 00 00 00 00 00 00 read as 1.
std::uint64_t lire_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::array<std::uint64_t, 2> cles_aleatoires() {
  std::array<unsigned char, 16> octets{};
  std::size_t lus = 0;
  while (lus < octets.size()) {
    const auto n = ::getrandom(octets.data() + lus, octets.size() - lus, 0);
    // EINTR retries. Any other error, or a zero read, leaves the loop with fewer than 16 bytes,
    // and the fallback then overwrites all 16.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  if (lus < octets.size()) {
    // Kernels without getrandom: the library's non-deterministic source.
    std::random_device source;
    for (auto& octet : octets) octet = static_cast<unsigned char>(source());
  }
  return {lire_le64(octets.data()), lire_le64(octets.data() + 8)};
}

// Numbers each token of the process, so two calls within the same millisecond still hash different
// messages.
std::atomic<std::uint64_t> compteur{0};

}  // namespace

std::uint64_t siphash13(const std::array<std::uint64_t, 2>& cle, std::string_view message) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ cle[0];
  std::uint64_t v1 = 0x646f72616e646f6dULL ^ cle[1];
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ cle[0];
  std::uint64_t v3 = 0x7465646279746573ULL ^ cle[1];
  const auto* p = reinterpret_cast<const unsigned char*>(message.data());
  const std::size_t complets = message.size() / 8 * 8;
  for (std::size_t i = 0; i < complets; i += 8) {
    const auto m = lire_le64(p + i);
    v3 ^= m;
    tour(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The last block holds the message length modulo 256 in its top byte and the 0 to 7 trailing
  // bytes below it. An 11-byte message puts bytes 8 to 10 in bits 0 to 23 and 11 in bits 56 to 63.
  std::uint64_t b = static_cast<std::uint64_t>(message.size()) << 56;
  for (std::size_t i = complets; i < message.size(); ++i) b |= static_cast<std::uint64_t>(p[i]) << (8 * (i - complets));
  v3 ^= b;
  tour(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  // One round per block above and three here make the 1-3 variant.
  for (int i = 0; i < 3; ++i) tour(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string nouveau_jeton(std::int64_t maintenant_ms) {
  // Drawn on the first call only, so every token of the process shares one key and a restart draws
  // a new one.
  static const auto cle = cles_aleatoires();
  const auto numero = compteur.fetch_add(1);
  std::string jeton;
  jeton.reserve(64);
  for (std::uint64_t bloc = 0; bloc < 4; ++bloc) {
    std::array<unsigned char, 24> message{};
    // Each value goes in as 8 little-endian bytes; only the block index changes between the four
    // hashes of one token.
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

bool egal_temps_constant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differences are OR-ed together, so every byte is visited wherever the first difference lies;
  // only a length mismatch returns early.
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference =
        static_cast<unsigned char>(difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  }
  return difference == 0;
}

}  // namespace korvel::lan
