// The day chart: a bulletin of the calls per day of the window's last days and per weekday.
#pragma once

#include <string>
#include <vector>

#include "analysis/day_tally.h"
#include "textio/core/text.h"

namespace callstats {

/// The days the chart shows at most: 24 cells of the hour bulletin's grid.
inline constexpr int16_t kChartDays = 24;

/// A date as the chart and the check show it: "03-11-1991".
std::string chartDate(int32_t dayNumber);
/// A date as the JSON gives it: "1991-03-11".
std::string isoDate(int32_t dayNumber);
/// "Mon" to "Sun" for weekday 0 to 6.
std::string_view weekdayName(int16_t weekday);

/// The chart's 23 lines without their line ends, in code page 437, none longer than 79
/// characters:
///   1      a blank
///   2      "     Calls per Day for " and the board's name (cut to fit), ", representing ",
///          the window's calls printed, " Calls"
///   3      the frame's top edge, as the hour bulletin's
///   4-18   the graph: one cell per day (the hour bulletin's rows, scale and labels), the newest
///          day in the last cell; a weekday's bar of full blocks, Saturday's and Sunday's of dark
///          shades
///   19     the bottom edge, " Number of Calls per Day " in its middle
///   20, 21 under each day's bar its day of the month and its weekday's letter
///   22     "     Calls per Weekday, ", the window's first and last date, " (", its days, " Days)"
///   23     the calls per weekday over the whole window, "Mon:" to "Sun:", in zones of 11
/// The window is the DayTally's (every date kept when it has none).
std::vector<Text> dayChartLines(const Text& systemName, const DayTally& days);

/// The chart's lines with ANSI colour, in the colours of the ANSI bulletin, each followed by
/// SGR 0 and CR LF; removing the SGR sequences gives the chart's bytes.
std::string ansiDayChart(const std::vector<Text>& lines);

}  // namespace callstats
