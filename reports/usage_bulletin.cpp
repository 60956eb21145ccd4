/*
 * Draws the usage graph in two ways from the same tally: writeUsageBulletin sends it to a file
 * piece by piece, and usageBulletinLines returns it as lines for the other forms.
 * computeGraphScale turns the busiest half-hour into row thresholds and labels, and slotMarked
 * uses these to decide each mark that hourCells draws. The two share the scale, the cells and the
 * speed table but put together the title, frame and rows separately, so a change of layout has to
 * be made in both.
 */
#include "reports/usage_bulletin.h"

#include <initializer_list>
#include <string_view>

#include "textio/core/int16_math.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"

namespace callstats {

namespace {

constexpr int16_t kTopRow = kGraphRows + 1;
// Rows 10 and 5 of 15 stand at about two thirds and one third of the peak, which matches the 67
// and 34 percent of their labels.
constexpr int16_t kUpperLabelRow = 10;
constexpr int16_t kLowerLabelRow = 5;

// Code page 437 characters of the graph.
constexpr int16_t kEvenSlotMark = 219;  // full block
constexpr int16_t kOddSlotMark = 178;   // dark shade
constexpr int16_t kTopLeft = 218;
constexpr int16_t kHorizontal = 196;
constexpr int16_t kTopRight = 191;
constexpr int16_t kVertical = 179;
constexpr int16_t kBottomLeft = 212;
constexpr int16_t kDoubleHorizontal = 205;
constexpr int16_t kBottomRight = 190;

// The inside of a graph row: one blank and 24 cells of 3 characters. The bottom edge reaches the
// same width with 18 + 36 + 19, so its caption and its two runs of lines have to change together.
constexpr int16_t kFrameWidth = 73;
// The print zones of the speed lines.
constexpr std::size_t kZoneWidth = 14;

// Three columns per hour, in step with hourCells: a two-digit hour stands under both marks of its
// cell, a one-digit hour under the second.
constexpr std::string_view kHourAxis =
    "      0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23";

// The two speed lines: three labelled counts each, separated by print zones.
struct SpeedItem {
  std::string_view label;
  BaudClass baudClass;
};
// The first labels of both lines are 17 characters wide and the others 11, which keeps the counts
// of the two lines under each other. The class picks the count, so items can move without touching
// the tally.
constexpr std::array<std::array<SpeedItem, 3>, 2> kSpeedLines = {{
    {{{"     Console    :", BaudClass::Local},
      {" 300 Baud :", BaudClass::Baud300},
      {"1200 Baud :", BaudClass::Baud1200}}},
    {{{"     2400 Baud  :", BaudClass::Baud2400},
      {"4800 Baud :", BaudClass::Baud4800},
      {"9600 Baud :", BaudClass::Baud9600}}},
}};

// The 24 hour cells of one graph row: the marks of slots 2h and 2h + 1, then a blank.
Text hourCells(const GraphScale& scale, const Int16Table& slotCalls, int16_t row) {
  // The result is always 72 characters, marked or not, so the right side of the frame stays in its
  // column.
  const Text evenMark = charText(kEvenSlotMark, loc::kBulletinEvenMark);
  const Text oddMark = charText(kOddSlotMark, loc::kBulletinOddMark);
  Text cells;
  for (int16_t slot = 0; slot < kDaySlots; slot += 2) {
    cells += slotMarked(scale, slotCalls.at(slot), row) ? evenMark : " ";
    cells += slotMarked(scale, slotCalls.at(slot + 1), row) ? oddMark : " ";
    cells += ' ';
  }
  return cells;
}

// The parts one after the other.
Text joined(std::initializer_list<Text> parts, Location loc) {
  Text line;
  for (const Text& part : parts) line = concatText(line, part, loc);
  return line;
}

// One whole line: its text (at `textLoc`) and its line end (at `endLoc`).
void writeLine(FileTable& files, const Text& line, Location textLoc, Location endLoc) {
  files.writeText(kRunFileNumber, line, textLoc);
  files.endLine(kRunFileNumber, endLoc);
}

}  // namespace

Text graphLabel(int16_t value) { return rightmostChars(numberText(value), 2, loc::kBulletinLabel); }

GraphScale computeGraphScale(const Int16Table& slotCalls) {
  int16_t peak = 0;
  // The search starts from 0, so a table without calls gives a peak of 0, which slotMarked treats
  // as a case of its own.
  for (int16_t slot = 0; slot < kDaySlots; ++slot) {
    if (slotCalls.at(slot) > peak) peak = slotCalls.at(slot);
  }
  return graphScaleFor(peak);
}

GraphScale graphScaleFor(int16_t peakCount) {
  GraphScale scale;
  scale.peak = peakCount;
  // Exact integer results; they equal the real computation for every peak (0 to 32767).
  const int32_t peak = scale.peak;
  // A peak of 20 gives 1 for row 1 (20 / 15) and 18 for row 14 (280 / 15), with the labels 13 and
  // 6. The products need 32 bits, as 14 x 32767 is far beyond int16_t; the quotients stay below
  // the peak or at 0 and fit again.
  for (int32_t row = 1; row <= kGraphRows; ++row) {
    scale.rowThreshold[row - 1] = static_cast<int16_t>(row * peak / 15);
  }
  scale.peakLabel = graphLabel(scale.peak);
  scale.upperLabel = graphLabel(static_cast<int16_t>(67 * peak / 100)) + ' ';
  scale.lowerLabel = graphLabel(static_cast<int16_t>(34 * peak / 100)) + ' ';
  return scale;
}

bool slotMarked(const GraphScale& scale, int16_t count, int16_t row) {
  // Without this test the top row would mark every slot, as each count of 0 would equal the peak.
  if (scale.peak == 0) return false;  // an empty day draws an empty graph
  // The top row has no entry in rowThreshold, whose last index is 13, and shows just the slots
  // that reach the peak.
  if (row == kTopRow) return count == scale.peak;
  // The comparison is strict, so a count of 0 is never marked. With a peak of 20, a count of 18
  // passes row 13 (threshold 17) but not row 14 (threshold 18). With a peak of 1 all thresholds
  // are 0, and a single call fills the whole column.
  return count > scale.rowThreshold[row - 1];
}

int16_t speedTotal(const CallTally& tally) {
  int16_t total = 0;
  for (int16_t c = 0; c < kBaudClassCount; ++c) {
    // Six counts that each fit in int16_t can together go beyond 32767, hence checkedAdd and not a
    // plain sum.
    total = checkedAdd(total, tally.baudCalls.at(c), loc::kBulletinTotal);
  }
  return total;
}

std::vector<Text> usageBulletinLines(const Text& systemName, const CallTally& tally) {
  const GraphScale scale = computeGraphScale(tally.slotCalls);
  std::vector<Text> lines;
  lines.emplace_back(" ");
  // The title has to give the same bytes as the separate writes in writeUsageBulletin;
  // printedNumberText takes the place of writeNumber here.
  lines.push_back("     Call Statistics Graph for " + systemName + ", representing " +
                  printedNumberText(speedTotal(tally)) + " Calls");
  lines.push_back("   " + Text(1, static_cast<char>(kTopLeft)) +
                  Text(kFrameWidth, static_cast<char>(kHorizontal)) +
                  Text(1, static_cast<char>(kTopRight)));
  const Text vertical(1, static_cast<char>(kVertical));
  // Rows run from 15 down to 1, because the top of the graph is written first. Each prefix is
  // three characters wide, labelled or blank, so the left side of the frame stays straight.
  for (int16_t row = kTopRow; row >= 1; --row) {
    Text prefix = "   ";
    if (row == kTopRow) prefix = scale.peakLabel + ' ';
    if (row == kUpperLabelRow) prefix = scale.upperLabel;
    if (row == kLowerLabelRow) prefix = scale.lowerLabel;
    lines.push_back(prefix + vertical + " " + hourCells(scale, tally.slotCalls, row) + vertical);
  }
  lines.push_back(
      "  0" + Text(1, static_cast<char>(kBottomLeft)) +
      Text(18, static_cast<char>(kDoubleHorizontal)) + " Number of Calls During Time Period " +
      Text(19, static_cast<char>(kDoubleHorizontal)) + Text(1, static_cast<char>(kBottomRight)));
  lines.emplace_back(kHourAxis);
  lines.emplace_back(" ");
  for (const auto& speedLine : kSpeedLines) {
    Text line;
    for (size_t i = 0; i < speedLine.size(); ++i) {
      // Fills up to the next multiple of 14, as nextZone does in the file: a line of 21 characters
      // gets 7 blanks and reaches 28. A line that already ends on a zone's edge gets a whole zone
      // of 14, so two items never touch.
      if (i > 0) line.append(kZoneWidth - line.size() % kZoneWidth, ' ');
      line += speedLine[i].label;
      line += printedNumberText(tally.baudCalls.at(static_cast<int32_t>(speedLine[i].baudClass)));
    }
    lines.push_back(line);
  }
  return lines;
}

void writeUsageBulletin(const Text& systemName, const Text& bulletinPath, const CallTally& tally,
                        FileTable& files) {
  // Total and scale are worked out before the file is opened, so a run that stops in speedTotal
  // has not yet replaced an existing bulletin.
  const int16_t total = speedTotal(tally);
  const GraphScale scale = computeGraphScale(tally.slotCalls);

  files.openOutput(kRunFileNumber, bulletinPath, loc::kBulletinOpen);

  writeLine(files, " ", loc::kBulletinFirstLine, loc::kBulletinFirstLineEnd);
  // The title goes out in pieces, each with its own location, and endLine follows the last piece.
  files.writeText(kRunFileNumber, "     Call Statistics Graph for ", loc::kBulletinTitleStart);
  files.writeText(kRunFileNumber, systemName, loc::kBulletinTitleName);
  files.writeText(kRunFileNumber, ", representing ", loc::kBulletinTitleMiddle);
  files.writeNumber(kRunFileNumber, total, loc::kBulletinTitleTotal);
  files.writeText(kRunFileNumber, " Calls", loc::kBulletinTitleCalls);
  files.endLine(kRunFileNumber, loc::kBulletinTitleEnd);
  writeLine(files,
            joined({"   ", charText(kTopLeft, loc::kBulletinTopLeft),
                    repeatedChar(kFrameWidth, kHorizontal, loc::kBulletinTopEdge),
                    charText(kTopRight, loc::kBulletinTopRight)},
                   loc::kBulletinTopJoin),
            loc::kBulletinTopWrite, loc::kBulletinTopEnd);

  const Text vertical = charText(kVertical, loc::kBulletinSide);
  for (int16_t row = kTopRow; row >= 1; --row) {
    Text prefix = "   ";
    if (row == kTopRow) prefix = scale.peakLabel + ' ';
    if (row == kUpperLabelRow) prefix = scale.upperLabel;
    if (row == kLowerLabelRow) prefix = scale.lowerLabel;
    writeLine(files,
              joined({prefix, vertical, " ", hourCells(scale, tally.slotCalls, row), vertical},
                     loc::kBulletinRowJoin),
              loc::kBulletinRowWrite, loc::kBulletinRowEnd);
  }

  writeLine(files,
            joined({"  0", charText(kBottomLeft, loc::kBulletinBottomLeft),
                    repeatedChar(18, kDoubleHorizontal, loc::kBulletinBottomEdgeLeft),
                    " Number of Calls During Time Period ",
                    repeatedChar(19, kDoubleHorizontal, loc::kBulletinBottomEdgeRight),
                    charText(kBottomRight, loc::kBulletinBottomRight)},
                   loc::kBulletinBottomJoin),
            loc::kBulletinBottomWrite, loc::kBulletinBottomEnd);
  writeLine(files, Text(kHourAxis), loc::kBulletinHoursWrite, loc::kBulletinHoursEnd);
  writeLine(files, " ", loc::kBulletinGapWrite, loc::kBulletinGapEnd);

  for (const auto& speedLine : kSpeedLines) {
    for (size_t i = 0; i < speedLine.size(); ++i) {
      // The zone step stands between two items and not after the last, so no blanks are added at
      // the line's end.
      if (i > 0) files.nextZone(kRunFileNumber, loc::kBulletinSpeedZone);
      files.writeText(kRunFileNumber, speedLine[i].label, loc::kBulletinSpeedLabel);
      files.writeNumber(kRunFileNumber,
                        tally.baudCalls.at(static_cast<int32_t>(speedLine[i].baudClass)),
                        loc::kBulletinSpeedCount);
    }
    files.endLine(kRunFileNumber, loc::kBulletinSpeedEnd);
  }

  // Closing frees file number 1, which writeWholeFile opens again for the extra outputs.
  files.closeFile(kRunFileNumber, loc::kBulletinClose);
}

}  // namespace callstats
