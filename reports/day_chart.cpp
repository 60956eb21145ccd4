/*
 * Turns a tally of calls by day into a bar chart of code page 437 text, then colours that text for
 * ANSI terminals. dayChartLines picks the latest days, scales the rows to their peak and adds the
 * lines from top to bottom: title, graph, day labels, weekday summary. ansiDayChart takes the
 * finished lines and finds each colour from the line number, the column and the character, so the
 * line and column constants must match the order and widths that dayChartLines writes.
 */
#include "reports/day_chart.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "reports/bulletin_forms.h"
#include "reports/usage_bulletin.h"
#include "textio/core/number_text.h"

namespace callstats {

namespace {

constexpr std::size_t kMaxWidth = 79;
constexpr int16_t kTopRow = kGraphRows + 1;
constexpr int16_t kUpperLabelRow = 10;
constexpr int16_t kLowerLabelRow = 5;
// A name and its colon take 4 columns and a five-digit count with its blanks 7, so the widest
// entry just fills its zone.
constexpr std::size_t kWeekdayZone = 11;

// Code page 437 characters, as the hour bulletin draws them.
constexpr char kWeekdayMark = static_cast<char>(219);  // full block
constexpr char kWeekendMark = static_cast<char>(178);  // dark shade
constexpr char kVertical = static_cast<char>(179);

constexpr std::array<std::string_view, 7> kWeekdayNames = {"Mon", "Tue", "Wed", "Thu",
                                                           "Fri", "Sat", "Sun"};

// Lines of the chart (from 0) that the colours follow.
constexpr std::size_t kTitleLine = 1;
constexpr std::size_t kTopEdgeLine = 2;
constexpr std::size_t kTopRowLine = 3;
constexpr std::size_t kBottomEdgeLine = 18;
constexpr std::size_t kWeekdayCaptionLine = 21;
constexpr std::size_t kWeekdayLine = 22;
constexpr std::string_view kTitleBefore = "     Calls per Day for ";
constexpr std::string_view kTitleMiddle = ", representing ";
constexpr std::string_view kTitleEnd = " Calls";
constexpr std::size_t kTitleStart = kTitleBefore.size();
constexpr std::size_t kLabelWidth = 3;
constexpr std::size_t kRightSide = 77;
constexpr std::size_t kAxisTextStart = 28;
constexpr std::size_t kAxisTextEnd = 53;

// The days shown: the window's last days, up to kChartDays, the newest last.
struct ShownDays {
  int32_t first = 0;   // the day of cell 0 (may lie before the window)
  // With 24 cells, newest day 100 and first dated day 90, first is 77 and window 90, so cells 0 to
  // 12 get neither marks nor labels.
  int32_t window = 0;  // the first day of the window
  int32_t calls[kChartDays] = {};
};

ShownDays shownDays(const DayTally& days) {
  ShownDays shown;
  if (!days.newestDate()) return shown;
  shown.window = *days.firstDate();
  shown.first = *days.newestDate() - (kChartDays - 1);
  for (const auto& [dayNumber, counts] : days.days()) {
    // Older days would give a negative index; the newest day lands in the last cell, so no index
    // passes the end.
    if (dayNumber >= shown.first) shown.calls[dayNumber - shown.first] = counts.calls;
  }
  return shown;
}

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", value);
  return text;
}

// The cells of graph row `row` (1 to 15): each shown day's two marks and a blank.
Text dayCells(const GraphScale& scale, const ShownDays& shown, bool anyDate, int16_t row) {
  Text cells;
  for (int16_t cell = 0; cell < kChartDays; ++cell) {
    const int32_t day = shown.first + cell;
    // Without a date, first and window are both 0, and the day test alone would take every cell as
    // inside the window.
    const bool inWindow = anyDate && day >= shown.window;
    const auto count = static_cast<int16_t>(shown.calls[cell]);
    const char mark = weekdayOf(day) >= 5 ? kWeekendMark : kWeekdayMark;
    cells.append(2, inWindow && slotMarked(scale, count, row) ? mark : ' ');
    cells += ' ';
  }
  return cells;
}

Text titleLine(const Text& systemName, int32_t total) {
  const Text count = printedNumberText(static_cast<int16_t>(total));
  const std::string after = std::string(kTitleMiddle) + count + std::string(kTitleEnd);
  // Only the name is cut, so the total stays readable: 1234 prints as 6 characters with its
  // blanks, after then has 15 + 6 + 6 = 27, and 79 - 23 - 27 leaves 29 for the name.
  const std::size_t room = kMaxWidth - kTitleBefore.size() - after.size();
  return std::string(kTitleBefore) + systemName.substr(0, room) + after;
}

// Lines 20 and 21: the day of the month and the weekday's letter under each shown day.
std::array<Text, 2> dayLabels(const ShownDays& shown, bool anyDate) {
  std::array<Text, 2> labels = {Text(5, ' '), Text(5, ' ')};
  for (int16_t cell = 0; cell < kChartDays; ++cell) {
    const int32_t day = shown.first + cell;
    const bool inWindow = anyDate && day >= shown.window;
    labels[0] += inWindow ? twoDigits(civilDate(day).day) : "  ";
    // Both labels of a cell are two columns wide; this blank puts the letter under the day's last
    // digit.
    labels[1] += ' ';
    labels[1] += inWindow ? kWeekdayNames[static_cast<std::size_t>(weekdayOf(day))][0] : ' ';
    if (cell + 1 < kChartDays) {
      labels[0] += ' ';
      labels[1] += ' ';
    }
  }
  // The newest cell is in the window whenever there is a date, so this strips only the all-blank
  // lines of an undated tally, and each of those keeps one blank.
  for (Text& line : labels) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) line.push_back(' ');
  }
  return labels;
}

Text weekdayLine(const DayTally& days) {
  const std::array<int32_t, 7> calls = days.weekdayCalls();
  Text line = "  ";
  for (std::size_t w = 0; w < calls.size(); ++w) {
    // Fills up to the zone's start, so Tuesday begins at column 13 however short Monday's count
    // is.
    line.resize(2 + w * kWeekdayZone, ' ');
    line += std::string(kWeekdayNames[w]) + ":" + printedNumberText(static_cast<int16_t>(calls[w]));
  }
  return line;
}

// The colour of column `column` (from 0) of the title: the name runs up to the last
// ", representing ", the total from behind it to " Calls".
std::string_view titleColour(const Text& text, std::size_t column) {
  // Searching from the end lets the board's name itself hold this phrase and still be coloured as
  // a whole.
  const std::size_t middle = text.rfind(kTitleMiddle);
  if (column >= kTitleStart && column < middle) return ansi::kName;
  if (column >= middle + kTitleMiddle.size() && column + kTitleEnd.size() < text.size()) {
    return ansi::kTotal;
  }
  return ansi::kTitle;
}

// The colour of column `column` of the graph's line `line` (its rows and bottom edge).
std::string_view graphColour(std::size_t line, std::size_t column) {
  if (column < kLabelWidth) return ansi::kLabel;
  // Must come before the row is worked out: the bottom edge would give row 0 and take the colour
  // of a low bar.
  if (line == kBottomEdgeLine) {
    return column >= kAxisTextStart && column < kAxisTextEnd ? ansi::kAxisText : ansi::kFrame;
  }
  if (column == kLabelWidth || column == kRightSide) return ansi::kFrame;
  const std::size_t row = kBottomEdgeLine - line;
  if (row <= 5) return ansi::kBarLow;
  return row <= 10 ? ansi::kBarMid : ansi::kBarHigh;
}

// The colour of column `column` (from 0) of line `line` (from 0) of the chart; empty for a
// blank.
std::string_view colourAt(const Text& text, std::size_t line, std::size_t column) {
  if (text[column] == ' ') return {};
  if (line == kTitleLine) return titleColour(text, column);
  if (line == kTopEdgeLine) return ansi::kFrame;
  if (line >= kTopRowLine && line <= kBottomEdgeLine) return graphColour(line, column);
  if (line == kWeekdayCaptionLine) return ansi::kTitle;
  const bool digit = text[column] >= '0' && text[column] <= '9';
  if (line == kWeekdayLine) return digit ? ansi::kSpeedCount : ansi::kSpeedLabel;
  return ansi::kLabel;
}

}  // namespace

std::string chartDate(int32_t dayNumber) {
  const CivilDate date = civilDate(dayNumber);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

std::string isoDate(int32_t dayNumber) {
  const CivilDate date = civilDate(dayNumber);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// The weekday must be 0 (Monday) to 6 (Sunday), as the index is not checked. The view points at
// constant text and stays valid.
std::string_view weekdayName(int16_t weekday) {
  return kWeekdayNames[static_cast<std::size_t>(weekday)];
}

std::vector<Text> dayChartLines(const Text& systemName, const DayTally& days) {
  const bool anyDate = days.newestDate().has_value();
  const ShownDays shown = shownDays(days);
  int32_t total = 0;
  // The total covers every tallied day but the peak only the shown ones, so a busy day that has
  // left the chart does not flatten the bars.
  for (const auto& entry : days.days()) total += entry.second.calls;
  int16_t peak = 0;
  for (const int32_t calls : shown.calls) peak = std::max(peak, static_cast<int16_t>(calls));
  const GraphScale scale = graphScaleFor(peak);

  std::vector<Text> lines;
  lines.emplace_back(" ");
  lines.push_back(titleLine(systemName, total));
  lines.push_back("   \xDA" + Text(73, '\xC4') + "\xBF");
  for (int16_t row = kTopRow; row >= 1; --row) {
    // Each prefix has to fill the three label columns, or the frame's left side leaves column 3,
    // where graphColour expects it.
    Text prefix = "   ";
    if (row == kTopRow) prefix = scale.peakLabel + ' ';
    if (row == kUpperLabelRow) prefix = scale.upperLabel;
    if (row == kLowerLabelRow) prefix = scale.lowerLabel;
    // Five columns stand before the cells, so 24 cells of three columns put the right side at 5 +
    // 72 = 77, which is kRightSide.
    lines.push_back(prefix + kVertical + " " + dayCells(scale, shown, anyDate, row) + kVertical);
  }
  lines.push_back("  0\xD4" + Text(24, '\xCD') + " Number of Calls per Day " + Text(24, '\xCD') +
                  "\xBE");
  for (const Text& label : dayLabels(shown, anyDate)) lines.push_back(label);
  if (anyDate) {
    // Both end days count: days 10 to 12 make 3. This is the whole window, which may be longer
    // than the days drawn.
    const int32_t length = *days.newestDate() - *days.firstDate() + 1;
    lines.push_back("     Calls per Weekday, " + chartDate(*days.firstDate()) + " to " +
                    chartDate(*days.newestDate()) + " (" + std::to_string(length) +
                    (length == 1 ? " Day)" : " Days)"));
  } else {
    lines.emplace_back("     Calls per Weekday: no dated call");
  }
  lines.push_back(weekdayLine(days));
  return lines;
}

std::string ansiDayChart(const std::vector<Text>& lines) {
  std::string out;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const Text& text = lines[line];
    // Starts empty on each line because SGR 0 ended the one before; if kept, a line opening in the
    // previous line's last colour would get no sequence.
    std::string_view current;
    for (std::size_t column = 0; column < text.size(); ++column) {
      const std::string_view colour = colourAt(text, line, column);
      if (!colour.empty() && colour != current) {
        out.append("\x1b[").append(colour).append("m");
        current = colour;
      }
      out.push_back(text[column]);
    }
    out.append("\x1b[0m\r\n");
  }
  return out;
}

}  // namespace callstats
