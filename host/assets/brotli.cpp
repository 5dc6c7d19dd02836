/*
 * Wraps the Brotli library's one-shot calls. Decompression writes into a buffer allocated in
 * advance at the known output size. Compression runs at maximum quality and window into a buffer
 * sized from the encoder's bound, then trims it.
 */
#include "assets/brotli.hpp"

#include <algorithm>

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace korvel::actifs {

Resultat<std::string> decompresser_brotli(std::span<const std::uint8_t> compresse, std::uint64_t taille) {
  // The buffer holds exactly the expected size, so any stream that decodes to more than that
  // cannot end in success.
  std::string sortie(taille, '\0');
  std::size_t taille_sortie = sortie.size();
  const auto etat = BrotliDecoderDecompress(compresse.size(), compresse.data(), &taille_sortie,
                                            reinterpret_cast<std::uint8_t*>(sortie.data()));
  // taille_sortie is overwritten with the bytes actually produced, so a short stream is refused
  // too: 90 bytes decoded where 100 were expected is an error.
  if (etat != BROTLI_DECODER_RESULT_SUCCESS || taille_sortie != taille) {
    return Erreur{"Contenu compressé illisible dans le magasin d'actifs."};
  }
  return sortie;
}

Resultat<std::string> compresser_brotli(std::string_view contenu) {
  // The bound is 0 for inputs too large to bound; an empty input still needs a few bytes.
  std::string sortie(std::max<std::size_t>(BrotliEncoderMaxCompressedSize(contenu.size()), 64), '\0');
  std::size_t taille_sortie = sortie.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, contenu.size(),
                                        reinterpret_cast<const std::uint8_t*>(contenu.data()), &taille_sortie,
                                        reinterpret_cast<std::uint8_t*>(sortie.data()));
  if (!ok || sortie.empty()) return Erreur{"Compression Brotli impossible."};
  // Cuts the buffer down to the compressed length the encoder reported.
  sortie.resize(taille_sortie);
  return sortie;
}

}  // namespace korvel::actifs
