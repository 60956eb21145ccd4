// The tallies as JSON for scripts and dashboards.
#pragma once

#include <string>
#include <vector>

#include "analysis/call_tally.h"
#include "analysis/day_tally.h"
#include "textio/core/text.h"

namespace callstats {

/// The version of the JSON document's layout; raised when a field changes its meaning or goes.
inline constexpr int kTallyJsonVersion = 2;

/// A caller log the run read. A name from CALLPLOT.CFG is code page 437 text; one from the
/// command line is taken as UTF-8 when it is valid UTF-8, as code page 437 otherwise.
struct LogRead {
  Text name;
  bool fromCommandLine = false;
};

/// What the document says about the run besides the counts.
struct TallyJsonFacts {
  Text systemName;  // code page 437, as configured
  std::vector<LogRead> logs;
  std::string madeAt;  // ISO 8601 with the offset, "2026-12-25T04:30:00+01:00"
  /// The calls per date (the window of --days, or every date); none: no date was read.
  const DayTally* days = nullptr;
};

/// The JSON document, one field or array entry per line, with a line feed after each line.
std::string tallyJson(const TallyJsonFacts& facts, const CallTally& tally);

/// `text` as a JSON string (quotes included); `text` must be UTF-8. Control characters (0 to
/// 31 and 127) are written as \u escapes.
std::string jsonString(std::string_view text);

/// Whether `bytes` are well-formed UTF-8 (no overlong form, no surrogate, at most U+10FFFF).
bool isUtf8(std::string_view bytes);

}  // namespace callstats
