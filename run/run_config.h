// The four settings of CALLPLOT.CFG.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/core/text.h"
#include "textio/files/file_table.h"

namespace callstats {

/// The configuration file, in the current directory.
inline constexpr std::string_view kConfigFileName = "CALLPLOT.CFG";

/// The settings of one run, in the order they are read; filled once, then only read.
struct RunConfig {
  /// The board's name, shown in the bulletin's title.
  Text systemName;
  /// The caller log to scan.
  Text callerLogPath;
  /// The highest node number to count.
  int16_t nodeCount = 0;
  /// The bulletin file to write and show.
  Text bulletinPath;
};

/// Reads CALLPLOT.CFG as file number 1: text, text, numeric (rounded to an integer), text
/// field, then closes it. Nothing behind the fourth setting is read.
RunConfig readRunConfig(FileTable& files);

/// As readRunConfig, into `config`, one setting after the other: when a read fails, the
/// settings before it are in `config` and the failed one and those behind it are as they were.
void readRunConfigInto(FileTable& files, RunConfig& config);

}  // namespace callstats
