#pragma once
// The table of native commands. The window's bridge and korvel-commandes both dispatch through it,
// so a command behaves the same whether the web view or a test calls it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commun/resultat.hpp"

namespace korvel {

/** A command answers nothing (null) or a text: a path or a JSON document. */
using ReponseCommande = std::optional<std::string>;
using ResultatCommande = Resultat<ReponseCommande>;

/** Typed access to a command's argument object, with French errors naming the bad key. */
class Arguments {
 public:
  Arguments(std::string_view commande, const nlohmann::json& valeurs) : commande_(commande), valeurs_(valeurs) {}

  [[nodiscard]] Resultat<std::string> texte(std::string_view cle) const;
  [[nodiscard]] Resultat<bool> booleen(std::string_view cle) const;
  [[nodiscard]] Resultat<std::uint16_t> port(std::string_view cle) const;

 private:
  [[nodiscard]] Erreur invalide(std::string_view cle, std::string_view attendu) const;
  const nlohmann::json* trouver(std::string_view cle) const;

  std::string_view commande_;
  const nlohmann::json& valeurs_;
};

using GestionnaireCommande = std::function<ResultatCommande(const Arguments&)>;

/**
 * Whether a command works on the LAN server's shared state (and may therefore have to wait for
 * it); `etat_partage_differe` also builds an answer that may be large (the pull), which the window
 * never builds on its main thread.
 */
enum class Acces { libre, etat_partage, etat_partage_differe };

class TableCommandes {
 public:
  /** Registers a command; a second registration under the same name is a programming error. */
  void enregistrer(const std::string& nom, GestionnaireCommande gestionnaire, Acces acces = Acces::libre);

  /** True for a registered command that works on the LAN server's shared state. */
  [[nodiscard]] bool utilise_etat_partage(std::string_view nom) const;

  /** True for a registered command whose answer is never built on the window's main thread. */
  [[nodiscard]] bool toujours_differee(std::string_view nom) const;

  /**
   * Runs a command. Unknown names, arguments that are not an object and anything the handler
   * throws come back as French errors.
   */
  [[nodiscard]] ResultatCommande executer(std::string_view nom, const nlohmann::json& arguments) const;

  [[nodiscard]] std::vector<std::string> noms() const;

 private:
  struct Commande {
    GestionnaireCommande gestionnaire;
    Acces acces = Acces::libre;
  };
  std::map<std::string, Commande, std::less<>> commandes_;
};

}  // namespace korvel
