#pragma once
// The asset store: the web application's build output, Brotli-compressed, identical contents
// stored once, compiled into the executable and never modified at run time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"

namespace korvel::actifs {

/** One key of the store; several keys may point at the same compressed content. */
struct EntreeActif {
  std::string_view cle;    // "/index.html", "/icones/cadenas.svg"
  std::uint64_t decalage;  // offset of the compressed content in the data block
  std::uint64_t taille_compressee;
  std::uint64_t taille;  // decompressed size
};

/** A resolved request: the key that answered, its MIME type and the decompressed bytes. */
struct ActifResolu {
  std::string cle;
  std::string type_mime;
  std::string octets;
};

class MagasinActifs {
 public:
  /** Entries must be sorted by key. */
  MagasinActifs(std::span<const EntreeActif> entrees, std::span<const std::uint8_t> donnees)
      : entrees_(entrees), donnees_(donnees) {}

  /** Exact-key lookup. */
  [[nodiscard]] const EntreeActif* trouver(std::string_view cle) const;

  [[nodiscard]] Resultat<std::string> contenu(const EntreeActif& entree) const;

  /**
   * Resolves a request path (with or without its leading "/", query already removed): the exact
   * entry, then "<path>.html", then "<path>/index.html", then the page itself, so the web
   * application can handle its own routes. Nothing only when the page itself is missing.
   */
  [[nodiscard]] std::optional<ActifResolu> resoudre(std::string_view chemin) const;

  [[nodiscard]] std::span<const EntreeActif> entrees() const { return entrees_; }
  [[nodiscard]] std::size_t taille_compressee_totale() const { return donnees_.size(); }

 private:
  std::span<const EntreeActif> entrees_;
  std::span<const std::uint8_t> donnees_;
};

/**
 * MIME type of an answer: from the extension of the requested path, else from the content
 * (an extension-less route answered with the page is HTML).
 */
[[nodiscard]] std::string type_mime(std::string_view chemin, std::string_view contenu);

/** The store compiled into this executable. */
[[nodiscard]] const MagasinActifs& magasin_integre();

}  // namespace korvel::actifs
