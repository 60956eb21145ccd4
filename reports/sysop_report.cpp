/*
 * Turns a finished tally into the operator's plain-text report. writeSysopReport opens the file,
 * writes the two node counts, one line per speed class and 24 lines of two half-hours each, then
 * closes it. slotLabel builds the half-hour names from two clock times, and the JSON and SVG forms
 * start from the same names. The write calls pass a `loc::` value naming their step, so the steps
 * must keep their own locations when lines are moved.
 */
#include "reports/sysop_report.h"

#include <array>

#include "textio/core/locations.h"

namespace callstats {

namespace {

// The speed lines' labels, in `BaudClass` order.
constexpr std::array<std::string_view, kBaudClassCount> kSpeedLabels = {
    " Local calls :",    " 300 baud calls :", "1200 baud calls :",
    "2400 baud calls :", "4800 baud calls :", "9600 baud calls :"};

// A time of day in minutes as the 12-hour clock shows it: " 1:30", "12:00".
void appendClockTime(Text& out, int minutes) {
  // Midnight and noon both give hour 0 here and are shown as 12. Minute 1440, the end of slot 47,
  // wraps to 12:00 as well.
  const int hour = (minutes / 60) % 12;
  const int shown = hour == 0 ? 12 : hour;
  const int minute = minutes % 60;
  out += shown < 10 ? ' ' : static_cast<char>('0' + shown / 10);
  out += static_cast<char>('0' + shown % 10);
  out += ':';
  out += static_cast<char>('0' + minute / 10);
  out += static_cast<char>('0' + minute % 10);
}

}  // namespace

Text slotLabel(int16_t slot) {
  const int start = slot * 30;
  Text label;
  appendClockTime(label, start);
  label += " to ";
  appendClockTime(label, start + 30);
  // The half of the day is that of the slot's start, so slot 23 reads "11:30 to 12:00 AM :" and
  // slot 47 "11:30 to 12:00 PM :".
  label += slot < kDaySlots / 2 ? " AM :" : " PM :";
  return label;
}

void writeSysopReport(const CallTally& tally, FileTable& files) {
  files.openOutput(kRunFileNumber, Text(kSysopReportName), loc::kSysopOpen);

  files.writeText(kRunFileNumber, "Node 1 calls : ", loc::kSysopNode1Label);
  files.writeNumber(kRunFileNumber, countOrZero(tally.nodeCalls, 1), loc::kSysopNode1Count);
  files.writeText(kRunFileNumber, "  Node 2 calls : ", loc::kSysopNode2Label);
  files.writeNumber(kRunFileNumber, countOrZero(tally.nodeCalls, 2), loc::kSysopNode2Count);
  files.endLine(kRunFileNumber, loc::kSysopNodesEnd);

  for (int16_t c = 0; c < kBaudClassCount; ++c) {
    files.writeText(kRunFileNumber, kSpeedLabels[c], loc::kSysopSpeedLabel);
    files.writeNumber(kRunFileNumber, tally.baudCalls.at(c), loc::kSysopSpeedCount);
    files.endLine(kRunFileNumber, loc::kSysopSpeedEnd);
  }

  // Each pass also reads slot + 1, so `kDaySlots` must stay even.
  for (int16_t slot = 0; slot < kDaySlots; slot += 2) {
    files.writeText(kRunFileNumber, slotLabel(slot), loc::kSysopFirstSlotLabel);
    files.writeNumber(kRunFileNumber, tally.slotCalls.at(slot), loc::kSysopFirstSlotCount);
    files.writeText(kRunFileNumber, "  ", loc::kSysopSlotGap);
    files.writeText(kRunFileNumber, slotLabel(static_cast<int16_t>(slot + 1)),
                    loc::kSysopSecondSlotLabel);
    files.writeNumber(kRunFileNumber, tally.slotCalls.at(slot + 1), loc::kSysopSecondSlotCount);
    files.endLine(kRunFileNumber, loc::kSysopSlotEnd);
  }

  files.closeFile(kRunFileNumber, loc::kSysopClose);
}

}  // namespace callstats
