// Finds the call entries of the caller log, counts them and shows one progress line for each.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/call_tally.h"
#include "textio/console/console.h"
#include "textio/core/text.h"
#include "textio/files/file_table.h"

namespace callstats {

/// The text that marks a call entry, matched byte for byte.
inline constexpr std::string_view kCallMarker = "called at";

/// Places of an entry's values behind the marker's first character, and their lengths.
inline constexpr int16_t kHourOffset = 10;
inline constexpr int16_t kMinuteOffset = 13;
inline constexpr int16_t kNodeOffset = 42;
inline constexpr int16_t kBaudOffset = 47;
/// The places where an entry's date may start (entry_date.h reads it): within the text between
/// the minute and the node, which the counts never read.
inline constexpr int16_t kDateFirstPlace = 15;
inline constexpr int16_t kDateLastPlace = 41;

/// Reads the log at `callerLogPath` field by field to its end (as file number 1) and records
/// every marker found at any position of a field. The end is tested before each read, so every
/// field read is scanned and an empty log counts nothing. `naming`: how the name is opened
/// (a log of the command line is a host path).
void scanCallerLog(const Text& callerLogPath, CallTally& tally, FileTable& files, Console& console,
                   FileNaming naming = FileNaming::kDos);

/// Counts the entry whose marker starts at `position` (from 1) of `field` and writes its
/// progress line on row 2.
void recordCallEntry(std::string_view field, int16_t position, CallTally& tally, Console& console);

}  // namespace callstats
