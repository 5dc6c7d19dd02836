#pragma once
// Clock helpers: milliseconds since 1970 and their ISO 8601 UTC text.

#include <cstdint>
#include <string>

namespace korvel::commun {

[[nodiscard]] std::int64_t maintenant_ms();

/** "YYYY-MM-DDTHH:MM:SS.mmmZ", proleptic Gregorian calendar. */
[[nodiscard]] std::string iso_utc(std::int64_t ms);

}  // namespace korvel::commun
