/*
 * Decides whether the rent rules refuse a collaborator's change, and forces the state of payments
 * recorded by roles that do not manage rents. refus_loyers looks at the store first: issued
 * documents are always refused, while owners' operations and leases depend on the role. Payments
 * are judged by the state already held. A validated payment admits only an upsert that cancels it
 * with a reason and leaves every non-free field as stored.
 */
#include "lan/regles_loyers.hpp"

#include <array>

#include "lan/formats.hpp"

namespace korvel::lan {

namespace {

using nlohmann::json;

/** The fields a cancellation may change on a validated payment; the record's metadata is the server's. */
constexpr std::array<std::string_view, 9> CHAMPS_LIBRES_ANNULATION = {
    "etat",    "motif_annulation", "id",          "op_uuid",      "version_enregistrement",
    "cree_le", "modifie_le",       "est_exemple", "est_formation"};

bool champ_libre(std::string_view cle) {
  for (const auto libre : CHAMPS_LIBRES_ANNULATION) {
    if (libre == cle) return true;
  }
  return false;
}

// Whitespace-only reasons count as empty, so a reason of "  " cannot cancel a payment.
bool texte_non_vide(const json& valeur) {
  if (!valeur.is_string()) return false;
  return valeur.get_ref<const json::string_t&>().find_first_not_of(" \t\r\n") != std::string::npos;
}

/** Every field but the free ones holds the same value on both sides (a field missing on one side differs). */
bool memes_champs(const json& stocke, const json& record) {
  // Checked in both directions: a field dropped from the record and a field added to it both fail.
  for (const auto& [cle, valeur] : stocke.items()) {
    if (champ_libre(cle)) continue;
    const auto position = record.find(cle);
    if (position == record.end() || *position != valeur) return false;
  }
  for (const auto& [cle, valeur] : record.items()) {
    if (!champ_libre(cle) && !stocke.contains(cle)) return false;
  }
  return true;
}

RefusLoyers encaissement_valide() {
  return {409, CodeRefus::encaissement_valide,
          "Un encaissement validé ne se modifie pas : annulez-le avec un motif puis saisissez-le à nouveau."};
}

}  // namespace

std::optional<RefusLoyers> refus_loyers(std::string_view table, bool gere_loyers, std::string_view type,
                                        const json* stocke, const json& record) {
  if (table == TABLE_DOCUMENTS) {
    return RefusLoyers{403, CodeRefus::document_emis_reserve,
                       "Les documents émis ne s'écrivent que sur l'ordinateur du propriétaire : un téléphone les "
                       "consulte sans les modifier."};
  }
  if (table == TABLE_OPERATIONS_PROPRIETAIRES) {
    if (!gere_loyers) {
      return RefusLoyers{
          403, CodeRefus::role_operations_refuse,
          "Rôle Opérateur : les opérations des propriétaires sont réservées au Gestionnaire ou au Propriétaire."};
    }
    // A payout stands with its two cash book records, written in one transaction on the owner's
    // computer: a phone's change or cancellation of it would leave them standing.
    if (stocke != nullptr && stocke->is_object() && texte_egal(*stocke, "sorte", SORTE_REVERSEMENT)) {
      return RefusLoyers{403, CodeRefus::reversement_reserve,
                         "Un reversement enregistré ne se modifie ni ne s'annule depuis un téléphone : seul "
                         "l'ordinateur du propriétaire l'annule, avec ses écritures de caisse."};
    }
    return std::nullopt;
  }
  if (table == TABLE_BAUX) {
    if (gere_loyers) return std::nullopt;
    return RefusLoyers{403, CodeRefus::role_baux_refuse,
                       "Rôle Opérateur : les baux sont réservés au Gestionnaire ou au Propriétaire."};
  }
  // Past the three stores above, only a payment already held is judged; a new payment, or any
  // other store, passes.
  if (table != TABLE_ENCAISSEMENTS || stocke == nullptr || !stocke->is_object()) return std::nullopt;
  const auto etat = texte_ou(champ(*stocke, "etat"));
  // An Opérateur is refused on validated and cancelled payments; a payment in any other state
  // passes at the next check.
  if (!gere_loyers && (etat == ETAT_VALIDE || etat == ETAT_ANNULE)) {
    return RefusLoyers{403, CodeRefus::encaissement_verrouille,
                       "Rôle Opérateur : cet encaissement est « " + etat +
                           " » ; seul un encaissement « À vérifier » se corrige depuis un téléphone."};
  }
  if (etat != ETAT_VALIDE) return std::nullopt;
  // On a validated payment, a deletion or any type other than upsert gets the 409.
  if (type != "upsert") return encaissement_valide();
  const bool annulation = texte_egal(record, "etat", ETAT_ANNULE) && texte_non_vide(champ(record, "motif_annulation"));
  // Example: a validated payment sent back with etat "Annulé", a reason and a changed amount fails
  // memes_champs and gets the 409.
  if (annulation && record.is_object() && memes_champs(*stocke, record)) return std::nullopt;
  return encaissement_valide();
}

void imposer_etat(std::string_view table, bool gere_loyers, json& record) {
  // Whatever state an Opérateur's payment record carries is replaced, so that role cannot validate
  // its own payment.
  if (table == TABLE_ENCAISSEMENTS && !gere_loyers && record.is_object()) record["etat"] = ETAT_A_VERIFIER;
}

}  // namespace korvel::lan
