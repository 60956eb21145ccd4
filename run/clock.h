// The time of the run, from the system's clock and time zone.
#pragma once

#include <string>

namespace callstats {

/// The local time now as ISO 8601 with its offset from UTC: "2026-12-25T04:30:00+01:00".
std::string localTimeIso8601();

}  // namespace callstats
