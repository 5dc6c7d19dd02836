#pragma once
// Which running copy of the application a start belongs to: one per user profile.

#include <string>
#include <string_view>

namespace korvel {

/**
 * The session-bus name of the copy that owns a profile: the application's identifier for the
 * user's usual profile, followed by a digest of the profile's folder for any other one (a test
 * or a second data folder), so that copies on different profiles never hand over to each other.
 */
[[nodiscard]] std::string identifiant_instance(std::string_view identifiant, std::string_view dossier_profil,
                                               bool profil_par_defaut);

}  // namespace korvel
