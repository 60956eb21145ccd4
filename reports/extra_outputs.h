// The files of the output options, written after the bulletin: the bulletin with ANSI colour,
// in ASCII and in UTF-8, the tallies as JSON, the chart as SVG.
#pragma once

#include "analysis/call_tally.h"
#include "reports/tally_json.h"
#include "textio/core/run_time_error.h"
#include "textio/core/text.h"
#include "textio/files/file_table.h"

namespace callstats {

/// The files to write; an empty name: that file is not written.
struct ExtraOutputNames {
  Text ansi;
  Text ascii;
  Text utf8;
  Text json;
  Text svg;
  /// The day chart (--day-chart) and its forms.
  struct DayChart {
    Text chart;
    Text ansi;
    Text ascii;
    Text utf8;
  } dayChart = {};
};

/// The locations of the three steps of writing one of the files.
struct OutputLocations {
  Location open;
  Location write;
  Location close;
};

/// Writes `bytes` to a file created afresh at `name`, a host path used as typed, as file
/// number 1: each line (up to and with its line feed) is one write.
void writeWholeFile(const Text& name, std::string_view bytes, const OutputLocations& at,
                    FileTable& files);

/// Writes the files named in `names`, in the order ANSI, ASCII, UTF-8, JSON, SVG, the day chart
/// and its ANSI, ASCII and UTF-8 forms (from `facts.days`), each created afresh. A failure ends the
/// run there; the files written before it stay as written.
void writeExtraOutputs(const ExtraOutputNames& names, const TallyJsonFacts& facts,
                       const CallTally& tally, FileTable& files);

}  // namespace callstats
