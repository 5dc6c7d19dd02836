/*
 * Maps each native command name to its handler and its kind of access to the LAN server's shared
 * state, and gives handlers typed, checked reads of their JSON arguments. `executer` finds the
 * command, turns null arguments into an empty object, wraps them in an `Arguments` that lives only
 * for the call, and turns unknown names, non-object arguments and thrown `std::exception`s into
 * French errors. `utilise_etat_partage` and `toujours_differee` classify a name so the bridge can
 * choose the thread that runs it.
 */
#include "commandes/table_commandes.hpp"

#include <cstdint>
#include <exception>
#include <stdexcept>

namespace korvel {

// A missing key, or argument values that are not an object, both give null, so every typed reader
// reports them as "manquant ou invalide".
const nlohmann::json* Arguments::trouver(std::string_view cle) const {
  if (!valeurs_.is_object()) return nullptr;
  const auto position = valeurs_.find(cle);
  return position == valeurs_.end() ? nullptr : &*position;
}

Erreur Arguments::invalide(std::string_view cle, std::string_view attendu) const {
  return Erreur{"Argument « " + std::string(cle) + " » manquant ou invalide pour la commande " +
                std::string(commande_) + " : " + std::string(attendu) + " attendu."};
}

Resultat<std::string> Arguments::texte(std::string_view cle) const {
  const auto* valeur = trouver(cle);
  if (valeur == nullptr || !valeur->is_string()) return invalide(cle, "texte");
  return valeur->get<std::string>();
}

Resultat<bool> Arguments::booleen(std::string_view cle) const {
  const auto* valeur = trouver(cle);
  if (valeur == nullptr || !valeur->is_boolean()) return invalide(cle, "booléen");
  return valeur->get<bool>();
}

// The range is checked on the signed value before narrowing: 8080 gives 8080, while -1 or 70000
// give the error instead of wrapping around.
Resultat<std::uint16_t> Arguments::port(std::string_view cle) const {
  const auto* valeur = trouver(cle);
  if (valeur == nullptr || !valeur->is_number_integer() || valeur->get<std::int64_t>() < 0 ||
      valeur->get<std::int64_t>() > UINT16_MAX) {
    return invalide(cle, "entier de 0 à 65535");
  }
  return static_cast<std::uint16_t>(valeur->get<std::int64_t>());
}

void TableCommandes::enregistrer(const std::string& nom, GestionnaireCommande gestionnaire, Acces acces) {
  // `emplace` leaves the existing entry untouched on a duplicate name, so the first registration
  // stays and the throw reports the second.
  const auto [position, insere] = commandes_.emplace(nom, Commande{std::move(gestionnaire), acces});
  (void)position;
  if (!insere) throw std::logic_error("commande native enregistrée deux fois : " + nom);
}

ResultatCommande TableCommandes::executer(std::string_view nom, const nlohmann::json& arguments) const {
  // The transparent `std::less<>` lets the lookup use the string_view without building a string.
  const auto commande = commandes_.find(nom);
  if (commande == commandes_.end()) return Erreur{"Commande native inconnue : « " + std::string(nom) + " »."};
  // A command without arguments may be called with nothing at all; anything else must be an object.
  static const nlohmann::json objet_vide = nlohmann::json::object();
  const nlohmann::json& valeurs = arguments.is_null() ? objet_vide : arguments;
  if (!valeurs.is_object()) {
    return Erreur{"Arguments invalides pour la commande " + std::string(nom) + " : un objet JSON est attendu."};
  }
  try {
    // The map key and `valeurs` are held by reference inside `Arguments`, so a handler must not
    // keep it beyond this call.
    return commande->second.gestionnaire(Arguments(commande->first, valeurs));
  } catch (const std::exception& erreur) {
    return Erreur{"Échec de la commande " + std::string(nom) + " : " + erreur.what()};
  }
}

bool TableCommandes::utilise_etat_partage(std::string_view nom) const {
  const auto commande = commandes_.find(nom);
  // An unknown name counts as free, so it is run at once and gets the unknown-command error there.
  return commande != commandes_.end() && commande->second.acces != Acces::libre;
}

bool TableCommandes::toujours_differee(std::string_view nom) const {
  const auto commande = commandes_.find(nom);
  return commande != commandes_.end() && commande->second.acces == Acces::etat_partage_differe;
}

std::vector<std::string> TableCommandes::noms() const {
  std::vector<std::string> resultat;
  // The map is ordered, so the names come out sorted.
  for (const auto& [nom, gestionnaire] : commandes_) resultat.push_back(nom);
  return resultat;
}

}  // namespace korvel
