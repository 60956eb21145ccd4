// SYSOP.RPT: the raw counts for the board's operator, 31 lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/call_tally.h"
#include "textio/core/text.h"
#include "textio/files/file_table.h"

namespace callstats {

/// The report's file, in the current directory.
inline constexpr std::string_view kSysopReportName = "SYSOP.RPT";

/// The 19-character name of half-hour slot 0 to 47, such as " 2:00 to  2:30 PM :".
Text slotLabel(int16_t slot);

/// Creates SYSOP.RPT as file number 1 (replacing an existing one), writes the node counts, the
/// speed counts and the 48 half-hour counts, and closes it. A node without a table entry is
/// shown as 0.
void writeSysopReport(const CallTally& tally, FileTable& files);

}  // namespace callstats
