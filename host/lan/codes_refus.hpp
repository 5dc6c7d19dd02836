#pragma once
// The stable codes of the LAN API's refusals. Each refusal body carries one beside its French
// message, so that a client program can tell refusals apart without reading the text. The texts of
// the codes are part of the protocol: a code is never renamed or reused, only added.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace korvel::lan {

enum class CodeRefus {
  // Session check (snapshot, mutate).
  jeton_manquant,
  session_invalide,
  session_revoquee,
  session_expiree,
  session_inactive,
  compte_introuvable,
  compte_revoque,
  // Salt lookup, join and login.
  identifiant_introuvable,
  invitation_introuvable,
  invitation_utilisee,
  invitation_annulee,
  invitation_expiree,
  trop_de_tentatives,
  pin_incorrect,
  mot_de_passe_incorrect,
  premier_acces_incomplet,
  // Change intake.
  role_lecture_seule,
  role_suppression_refusee,
  mutation_incomplete,
  table_inconnue,
  enregistrement_manquant,
  identifiant_enregistrement_manquant,
  identifiant_suppression_manquant,
  type_mutation_inconnu,
  conflit,
  // Added later: requests from elsewhere than the application, bounds, and one answer for both
  // secrets so that the PIN cannot be guessed apart from the password.
  hote_refuse,
  origine_refusee,
  type_contenu_refuse,
  operation_trop_longue,
  identifiants_incorrects,
  enregistrement_trop_volumineux,
  enregistrement_trop_imbrique,
  // The rent stores: leases are the managers', a validated payment is only cancelled.
  role_baux_refuse,
  encaissement_verrouille,
  encaissement_valide,
  // The phones' protocol: a sealed message that does not open (altered, replayed, of another
  // session), a device the server does not know, a login challenge spent or expired, a join
  // without the invitation's secret.
  message_refuse,
  appareil_inconnu,
  defi_invalide,
  invitation_sans_cle,
  // Owners' operations (expenses, payouts, deposits) are the managers'.
  role_operations_refuse,
  // Issued rent documents are written by the owner's computer alone.
  document_emis_reserve,
  // A recorded payout is changed or cancelled by the owner's computer alone, with its cash records.
  reversement_reserve,
};

/** Every code with its text, in the order of the enumeration. */
inline constexpr std::array<std::pair<CodeRefus, std::string_view>, 42> CODES_REFUS = {{
    {CodeRefus::jeton_manquant, "jeton_manquant"},
    {CodeRefus::session_invalide, "session_invalide"},
    {CodeRefus::session_revoquee, "session_revoquee"},
    {CodeRefus::session_expiree, "session_expiree"},
    {CodeRefus::session_inactive, "session_inactive"},
    {CodeRefus::compte_introuvable, "compte_introuvable"},
    {CodeRefus::compte_revoque, "compte_revoque"},
    {CodeRefus::identifiant_introuvable, "identifiant_introuvable"},
    {CodeRefus::invitation_introuvable, "invitation_introuvable"},
    {CodeRefus::invitation_utilisee, "invitation_utilisee"},
    {CodeRefus::invitation_annulee, "invitation_annulee"},
    {CodeRefus::invitation_expiree, "invitation_expiree"},
    {CodeRefus::trop_de_tentatives, "trop_de_tentatives"},
    {CodeRefus::pin_incorrect, "pin_incorrect"},
    {CodeRefus::mot_de_passe_incorrect, "mot_de_passe_incorrect"},
    {CodeRefus::premier_acces_incomplet, "premier_acces_incomplet"},
    {CodeRefus::role_lecture_seule, "role_lecture_seule"},
    {CodeRefus::role_suppression_refusee, "role_suppression_refusee"},
    {CodeRefus::mutation_incomplete, "mutation_incomplete"},
    {CodeRefus::table_inconnue, "table_inconnue"},
    {CodeRefus::enregistrement_manquant, "enregistrement_manquant"},
    {CodeRefus::identifiant_enregistrement_manquant, "identifiant_enregistrement_manquant"},
    {CodeRefus::identifiant_suppression_manquant, "identifiant_suppression_manquant"},
    {CodeRefus::type_mutation_inconnu, "type_mutation_inconnu"},
    {CodeRefus::conflit, "conflit"},
    {CodeRefus::hote_refuse, "hote_refuse"},
    {CodeRefus::origine_refusee, "origine_refusee"},
    {CodeRefus::type_contenu_refuse, "type_contenu_refuse"},
    {CodeRefus::operation_trop_longue, "operation_trop_longue"},
    {CodeRefus::identifiants_incorrects, "identifiants_incorrects"},
    {CodeRefus::enregistrement_trop_volumineux, "enregistrement_trop_volumineux"},
    {CodeRefus::enregistrement_trop_imbrique, "enregistrement_trop_imbrique"},
    {CodeRefus::role_baux_refuse, "role_baux_refuse"},
    {CodeRefus::encaissement_verrouille, "encaissement_verrouille"},
    {CodeRefus::encaissement_valide, "encaissement_valide"},
    {CodeRefus::message_refuse, "message_refuse"},
    {CodeRefus::appareil_inconnu, "appareil_inconnu"},
    {CodeRefus::defi_invalide, "defi_invalide"},
    {CodeRefus::invitation_sans_cle, "invitation_sans_cle"},
    {CodeRefus::role_operations_refuse, "role_operations_refuse"},
    {CodeRefus::document_emis_reserve, "document_emis_reserve"},
    {CodeRefus::reversement_reserve, "reversement_reserve"},
}};

// The table is indexed by the enumeration: a code added to one and not the other fails here.
static_assert([] {
  for (std::size_t i = 0; i < CODES_REFUS.size(); ++i) {
    if (static_cast<std::size_t>(CODES_REFUS[i].first) != i) return false;
  }
  return static_cast<std::size_t>(CodeRefus::reversement_reserve) + 1 == CODES_REFUS.size();
}());

/**
 * Codes no longer sent: a wrong PIN and a wrong password now share one answer. They stay listed
 * so that their texts are never given another meaning.
 */
[[nodiscard]] constexpr bool code_retire(CodeRefus code) {
  return code == CodeRefus::pin_incorrect || code == CodeRefus::mot_de_passe_incorrect;
}

[[nodiscard]] constexpr std::string_view to_string(CodeRefus code) {
  return CODES_REFUS[static_cast<std::size_t>(code)].second;
}

/** The code written as `texte`, if this build knows it. */
[[nodiscard]] constexpr std::optional<CodeRefus> code_refus(std::string_view texte) {
  for (const auto& [code, nom] : CODES_REFUS) {
    if (nom == texte) return code;
  }
  return std::nullopt;
}

inline void to_json(nlohmann::json& j, CodeRefus code) { j = to_string(code); }

}  // namespace korvel::lan
