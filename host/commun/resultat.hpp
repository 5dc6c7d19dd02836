#pragma once
// A value or a French error text. The host core returns these instead of throwing, so a failed
// native command can never end the process; exceptions stay at the edges (JSON parsing).

#include <string>
#include <utility>
#include <variant>

namespace korvel {

struct Erreur {
  std::string message;
};

template <class T>
class [[nodiscard]] Resultat {
 public:
  // Implicit on purpose, so that a function returns its value or an Erreur{...} directly.
  // NOLINTNEXTLINE(google-explicit-constructor)
  Resultat(T valeur) : contenu_(std::in_place_index<0>, std::move(valeur)) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  Resultat(Erreur erreur) : contenu_(std::in_place_index<1>, std::move(erreur)) {}

  [[nodiscard]] bool ok() const { return contenu_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valeur() & { return std::get<0>(contenu_); }
  const T& valeur() const& { return std::get<0>(contenu_); }
  T&& valeur() && { return std::get<0>(std::move(contenu_)); }
  [[nodiscard]] const std::string& erreur() const { return std::get<1>(contenu_).message; }

 private:
  std::variant<T, Erreur> contenu_;
};

/** Success without a value. */
struct Rien {};

}  // namespace korvel
