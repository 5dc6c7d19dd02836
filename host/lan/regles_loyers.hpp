#pragma once
// What a collaborator may change in the rent stores: leases and owners' operations (expenses,
// payouts, deposits) are the Gestionnaire's and the Propriétaire's; an Opérateur records payments,
// which wait "À vérifier" until the office checks them; a validated payment is never edited, only
// cancelled with a reason. The owner's pull applies the same rules again (web/loyers/droits.ts);
// the cases both sides run are in web/core/regles-enregistrement.json. Issued documents are written
// by the owner's computer alone: a phone reads them to verify one and changes none, whatever its role;
// so is a recorded payout, which the owner's computer cancels together with its cash book records.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lan/codes_refus.hpp"

namespace korvel::lan {

inline constexpr std::string_view TABLE_BAUX = "baux";
inline constexpr std::string_view TABLE_ENCAISSEMENTS = "encaissements";
inline constexpr std::string_view TABLE_OPERATIONS_PROPRIETAIRES = "operations_proprietaires";
inline constexpr std::string_view TABLE_DOCUMENTS = "documents_emis";
inline constexpr std::string_view SORTE_REVERSEMENT = "Reversement au propriétaire";
inline constexpr std::string_view ETAT_A_VERIFIER = "À vérifier";
inline constexpr std::string_view ETAT_VALIDE = "Validé";
inline constexpr std::string_view ETAT_ANNULE = "Annulé";

struct RefusLoyers {
  int statut = 403;
  CodeRefus code = CodeRefus::role_baux_refuse;
  std::string message;
};

/**
 * The refusal of a change to a lease, a payment or an owner's operation, if the author may not make it. `gere_loyers`:
 * the author's role edits leases, validates and cancels payments (Gestionnaire, Propriétaire);
 * otherwise it only records payments. `stocke` is the record held, null when there is none;
 * `record` is the record sent (ignored for a deletion). A change to an issued document is always
 * refused. Other stores are never refused here.
 */
[[nodiscard]] std::optional<RefusLoyers> refus_loyers(std::string_view table, bool gere_loyers, std::string_view type,
                                                      const nlohmann::json* stocke, const nlohmann::json& record);

/** The state a payment is stored in: an author who does not manage rents always leaves it "À vérifier". */
void imposer_etat(std::string_view table, bool gere_loyers, nlohmann::json& record);

}  // namespace korvel::lan
