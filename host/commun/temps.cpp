/*
 * Reads the wall-clock time as milliseconds since 1970 and turns any such count, including a
 * negative one, into ISO 8601 UTC text with millisecond precision.
 */
#include "commun/temps.hpp"

#include <chrono>
#include <cstdio>

namespace korvel::commun {

std::int64_t maintenant_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string iso_utc(std::int64_t ms) {
  // Floor division keeps instants before 1970 on the right day.
  std::int64_t jours = ms / 86400000;
  // Division truncates toward zero, so a negative remainder is moved back by one day: ms = -1
  // gives jours 0, reste -1, then reste 86399999 and jours -1, which prints
  // 1969-12-31T23:59:59.999Z.
  std::int64_t reste = ms % 86400000;
  if (reste < 0) {
    reste += 86400000;
    --jours;
  }
  // Civil date from a day count (Howard Hinnant's algorithm).
  const std::int64_t z = jours + 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t jour_ere = z - ere * 146097;
  const std::int64_t annee_ere = (jour_ere - jour_ere / 1460 + jour_ere / 36524 - jour_ere / 146096) / 365;
  const std::int64_t jour_annee = jour_ere - (365 * annee_ere + annee_ere / 4 - annee_ere / 100);
  const std::int64_t mp = (5 * jour_annee + 2) / 153;
  const std::int64_t jour = jour_annee - (153 * mp + 2) / 5 + 1;
  // Months are counted from March, so mp 10 and 11 are January and February, which fall in the
  // next year.
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  // For ms = 0: z = 719468, ere 4, jour_ere 135080, annee_ere 369, jour_annee 306, mp 10, so the
  // day is 1, the month is 1 and the year is 369 + 1600 + 1 = 1970.
  const std::int64_t annee = annee_ere + ere * 400 + (mois <= 2 ? 1 : 0);
  char texte[64];
  const int longueur =
      std::snprintf(texte, sizeof texte, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                    static_cast<long long>(annee), static_cast<long long>(mois), static_cast<long long>(jour),
                    static_cast<long long>(reste / 3600000), static_cast<long long>(reste / 60000 % 60),
                    static_cast<long long>(reste / 1000 % 60), static_cast<long long>(reste % 1000));
  // If formatting fails, the caller gets an empty string.
  if (longueur < 0) return {};
  return texte;
}

}  // namespace korvel::commun
