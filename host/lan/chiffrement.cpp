/*
 * Wraps OpenSSL 3 for HKDF-SHA-256, HMAC-SHA-256, ChaCha20-Poly1305 sealing and opening, random
 * bytes and hex conversion. `sceller` and `ouvrir` both go through `preparer`, which checks the
 * key and nonce sizes, builds a context from the cipher fetched once, and feeds the associated
 * data before any text. The fetched cipher, the HKDF algorithm and the HMAC template live in
 * function-local statics, built on first use and then only read. Any OpenSSL failure becomes
 * `std::runtime_error` through `exiger`, except a tag mismatch in `ouvrir`, which returns
 * `std::nullopt`.
 */
#include "lan/chiffrement.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <limits>
#include <memory>
#include <stdexcept>

namespace korvel::lan {

namespace {

// Every OpenSSL object is owned by one of these, so no early return leaks a context.
struct LibererCipher {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct LibererAlgorithme {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct LibererKdf {
  void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
};
struct LibererKdfCtx {
  void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};
struct LibererMac {
  void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
};
struct LibererMacCtx {
  void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};
using ContexteChiffrement = std::unique_ptr<EVP_CIPHER_CTX, LibererCipher>;
using Algorithme = std::unique_ptr<EVP_CIPHER, LibererAlgorithme>;
using Kdf = std::unique_ptr<EVP_KDF, LibererKdf>;
using ContexteKdf = std::unique_ptr<EVP_KDF_CTX, LibererKdfCtx>;
using Mac = std::unique_ptr<EVP_MAC, LibererMac>;
using ContexteMac = std::unique_ptr<EVP_MAC_CTX, LibererMacCtx>;

// OpenSSL's interfaces take unsigned bytes; std::string holds chars of the same size.
const unsigned char* octets(std::string_view texte) { return reinterpret_cast<const unsigned char*>(texte.data()); }
unsigned char* octets(std::string& texte) { return reinterpret_cast<unsigned char*>(texte.data()); }

// OSSL_PARAM wants non-const pointers even for inputs it only reads.
void* donnees(std::string_view texte) { return const_cast<char*>(texte.data()); }

// The OpenSSL update calls and `RAND_bytes` take an `int` length, so a size above `INT_MAX` throws
// `std::length_error` instead of being silently truncated.
int longueur(std::string_view texte) {
  if (texte.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("texte trop long pour le chiffrement");
  }
  return static_cast<int>(texte.size());
}

// Used on every OpenSSL call whose failure means a broken library or environment rather than bad
// input, so callers see one exception type.
void exiger(bool condition) {
  if (!condition) throw std::runtime_error("échec d'OpenSSL");
}

// OpenSSL 3 looks an algorithm up, under a lock every thread shares, each time it is named (the
// cipher, the KDF, and the digest a KDF or MAC is given). With the server's workers and several
// phones sealing at once, those lookups made the tail of the sealed requests: each algorithm is
// fetched once, and HMAC starts from a context already set to SHA-256, copied per use (this
// OpenSSL cannot copy an HKDF context, which is told its digest each time). Fetched algorithms and
// contexts only read are safe to share between threads.

EVP_CIPHER* chacha20_poly1305() {
  // A static local is initialised once even when several threads call at the same time. If the
  // fetch fails, the null stays stored and every later call throws again.
  static const Algorithme algorithme(EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr));
  exiger(algorithme != nullptr);
  return algorithme.get();
}

EVP_KDF* hkdf() {
  static const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  exiger(kdf != nullptr);
  return kdf.get();
}

ContexteMac contexte_hmac() {
  // The template is never used directly: each caller gets a copy at the end, so `EVP_MAC_init`
  // with its key changes only that copy.
  static const ContexteMac modele = [] {
    const Mac mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    exiger(mac != nullptr);
    ContexteMac contexte(EVP_MAC_CTX_new(mac.get()));
    exiger(contexte != nullptr);
    // Seven chars hold "SHA256" and its terminator; the size 0 given to the parameter tells
    // OpenSSL to measure the string itself.
    std::array<char, 7> condensat{"SHA256"};
    const std::array<OSSL_PARAM, 2> parametres{
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, condensat.data(), 0), OSSL_PARAM_construct_end()};
    exiger(EVP_MAC_CTX_set_params(contexte.get(), parametres.data()) == 1);
    return contexte;
  }();
  ContexteMac copie(EVP_MAC_CTX_dup(modele.get()));
  exiger(copie != nullptr);
  return copie;
}

/** A ChaCha20-Poly1305 context set up for `cle` and `nonce`, to encrypt or decrypt. */
ContexteChiffrement preparer(std::string_view cle, std::string_view nonce, std::string_view donnees_associees,
                             bool chiffrer) {
  // Sizes are checked before anything is allocated, so a wrong key or nonce throws
  // `std::invalid_argument` and never reaches OpenSSL.
  if (cle.size() != OCTETS_CLE || nonce.size() != OCTETS_NONCE) {
    throw std::invalid_argument("clé ou nonce de mauvaise taille");
  }
  ContexteChiffrement contexte(EVP_CIPHER_CTX_new());
  exiger(contexte != nullptr);
  // The last argument picks the direction: 1 encrypts and 0 decrypts.
  exiger(EVP_CipherInit_ex(contexte.get(), chacha20_poly1305(), nullptr, octets(cle), octets(nonce),
                           chiffrer ? 1 : 0) == 1);
  int ecrits = 0;
  // Associated data goes through an update with a null output buffer. An empty one is skipped,
  // which authenticates the same as none.
  if (!donnees_associees.empty()) {
    exiger(EVP_CipherUpdate(contexte.get(), nullptr, &ecrits, octets(donnees_associees), longueur(donnees_associees)) ==
           1);
  }
  return contexte;
}

}  // namespace

std::string hkdf_sha256(std::string_view cle, std::string_view sel, std::string_view info, std::size_t longueur) {
  ContexteKdf contexte(EVP_KDF_CTX_new(hkdf()));
  exiger(contexte != nullptr);
  std::array<char, 7> condensat{"SHA256"};
  // Five slots cover digest, key, optional salt, info and the end marker, so `n` ends at 3 without
  // a salt or 4 with one.
  std::array<OSSL_PARAM, 5> parametres{};
  std::size_t n = 0;
  parametres.at(n++) = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, condensat.data(), 0);
  parametres.at(n++) = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, donnees(cle), cle.size());
  // An empty salt is left out so that HKDF uses its default salt of zeros.
  if (!sel.empty()) {
    parametres.at(n++) = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, donnees(sel), sel.size());
  }
  parametres.at(n++) = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, donnees(info), info.size());
  parametres.at(n) = OSSL_PARAM_construct_end();
  std::string sortie(longueur, '\0');
  exiger(EVP_KDF_derive(contexte.get(), octets(sortie), sortie.size(), parametres.data()) == 1);
  return sortie;
}

std::string hmac_sha256(std::string_view cle, std::string_view message) {
  auto contexte = contexte_hmac();
  exiger(EVP_MAC_init(contexte.get(), octets(cle), cle.size(), nullptr) == 1);
  exiger(EVP_MAC_update(contexte.get(), octets(message), message.size()) == 1);
  // 32 bytes is the SHA-256 output size; the resize keeps exactly what `EVP_MAC_final` reports.
  std::string sortie(32, '\0');
  std::size_t ecrits = 0;
  exiger(EVP_MAC_final(contexte.get(), octets(sortie), &ecrits, sortie.size()) == 1);
  sortie.resize(ecrits);
  return sortie;
}

std::string sceller(std::string_view cle, std::string_view nonce, std::string_view donnees_associees,
                    std::string_view clair) {
  auto contexte = preparer(cle, nonce, donnees_associees, true);
  // The tag is written after the ciphertext, so a 5-byte text gives 21 bytes, with the tag
  // starting at offset 5.
  std::string sortie(clair.size() + OCTETS_ETIQUETTE_AEAD, '\0');
  int ecrits = 0;
  // With an empty text the update is skipped and the result is only the 16-byte tag.
  if (!clair.empty()) {
    exiger(EVP_CipherUpdate(contexte.get(), octets(sortie), &ecrits, octets(clair), longueur(clair)) == 1);
  }
  int fin = 0;
  // The final step writes no bytes for this stream cipher, but it must run before the tag can be
  // read.
  exiger(EVP_CipherFinal_ex(contexte.get(), octets(sortie) + ecrits, &fin) == 1);
  exiger(EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(OCTETS_ETIQUETTE_AEAD),
                             octets(sortie) + clair.size()) == 1);
  return sortie;
}

std::optional<std::string> ouvrir(std::string_view cle, std::string_view nonce, std::string_view donnees_associees,
                                  std::string_view scelle) {
  // A message too short to hold a tag is refused as unopenable, not thrown.
  if (scelle.size() < OCTETS_ETIQUETTE_AEAD) return std::nullopt;
  const auto taille = scelle.size() - OCTETS_ETIQUETTE_AEAD;
  auto contexte = preparer(cle, nonce, donnees_associees, false);
  // The tag is copied because the control call takes a non-const pointer, and it must be set
  // before the final step checks it.
  std::string etiquette(scelle.substr(taille));
  exiger(EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(OCTETS_ETIQUETTE_AEAD),
                             octets(etiquette)) == 1);
  std::string clair(taille, '\0');
  int ecrits = 0;
  if (taille > 0) {
    exiger(EVP_CipherUpdate(contexte.get(), octets(clair), &ecrits, octets(scelle),
                            longueur(scelle.substr(0, taille))) == 1);
  }
  int fin = 0;
  // A failed final step means the tag did not match; the plaintext already decrypted into `clair`
  // is dropped with it.
  if (EVP_CipherFinal_ex(contexte.get(), octets(clair) + ecrits, &fin) != 1) return std::nullopt;
  return clair;
}

std::string octets_aleatoires(std::size_t nombre) {
  std::string sortie(nombre, '\0');
  // A request above `INT_MAX` bytes throws `std::length_error` through `longueur`; zero bytes
  // gives an empty string.
  exiger(RAND_bytes(octets(sortie), longueur(sortie)) == 1);
  return sortie;
}

std::string en_hex(std::string_view octets_bruts) {
  constexpr std::string_view CHIFFRES = "0123456789abcdef";
  std::string sortie;
  sortie.reserve(octets_bruts.size() * 2);
  for (const char c : octets_bruts) {
    const auto o = static_cast<unsigned char>(c);
    // The high nibble comes first, so byte 0xA7 becomes "a" then "7".
    sortie += CHIFFRES[o >> 4U];
    sortie += CHIFFRES[o & 0xFU];
  }
  return sortie;
}

std::optional<std::string> depuis_hex(std::string_view hex) {
  // Odd lengths are refused; an empty text decodes to an empty string.
  if (hex.size() % 2 != 0) return std::nullopt;
  const auto valeur = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string sortie(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < sortie.size(); ++i) {
    const int haut = valeur(hex[2 * i]);
    const int bas = valeur(hex[2 * i + 1]);
    if (haut < 0 || bas < 0) return std::nullopt;
    // Two digits make one byte: "7F" gives (7 << 4) | 15 = 0x7F. Any character outside 0-9, a-f
    // and A-F makes the whole decode return nothing.
    sortie[i] = static_cast<char>((haut << 4) | bas);
  }
  return sortie;
}

}  // namespace korvel::lan
