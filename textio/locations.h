// Location numbers: one for every place in the program that asks for an operation that can
// fail. A report "Error 62  at pgm-ctr: 41 " names the place by its number; the README lists
// them. The numbers are part of the program's interface: never renumber one, only add.
#pragma once

#include "textio/run_time_error.h"

namespace callstats::loc {

// Reading CALLPLOT.CFG (10-19).
inline constexpr Location kConfigOpen = 10;          // open CALLPLOT.CFG
inline constexpr Location kConfigSystemName = 11;    // read setting 1, the board's name
inline constexpr Location kConfigCallerLog = 12;     // read setting 2, the caller log's path
inline constexpr Location kConfigNodeCount = 13;     // read setting 3, the node count, and round it
inline constexpr Location kConfigBulletin = 14;      // read setting 4, the bulletin's path

// The run sequence (20-39).
inline constexpr Location kCreateNodeTable = 20;     // create the node table from the node count
inline constexpr Location kHomeCursor = 21;          // cursor to row 1, column 1 after clearing
inline constexpr Location kRunClear = 30;            // run "CLS" through COMSPEC
inline constexpr Location kRunType = 31;             // run "TYPE " and the bulletin through COMSPEC

// Scanning the caller log (40-59).
inline constexpr Location kLogOpen = 40;             // open the caller log
inline constexpr Location kLogRead = 41;             // read a field of the caller log
inline constexpr Location kLogAtEnd = 42;            // test the caller log for its end
inline constexpr Location kLogMarkerPosition = 43;   // step to the next position of a field
inline constexpr Location kProgressCursor = 44;      // cursor to row 2 for the progress line
inline constexpr Location kCallsSeen = 45;           // count the entry in callsSeen
inline constexpr Location kEntryHour = 46;           // take the hour of an entry
inline constexpr Location kEntryMinute = 47;         // take the minute of an entry
inline constexpr Location kEntryNode = 48;           // take the node of an entry
inline constexpr Location kEntryBaud = 49;           // take the speed of an entry

// Counting an entry (60-69).
inline constexpr Location kSlotIndex = 60;           // work out the half-hour slot
inline constexpr Location kSlotCount = 61;           // count the entry in its half-hour slot
inline constexpr Location kNodeCount = 62;           // count the entry on its node
inline constexpr Location kBaudCount = 63;           // count the entry in its speed class

// Writing SYSOP.RPT (70-79).
inline constexpr Location kSysopOpen = 70;           // create SYSOP.RPT
inline constexpr Location kSysopNodes = 71;          // write line 1, the node counts
inline constexpr Location kSysopSpeeds = 72;         // write lines 2 to 7, the speed counts
inline constexpr Location kSysopSlots = 73;          // write lines 8 to 31, the half-hour counts

// Writing the bulletin (80-99).
inline constexpr Location kBulletinTotal = 80;       // add up the speed counts for the title
inline constexpr Location kBulletinScale = 81;       // compute the graph's thresholds and labels
inline constexpr Location kBulletinOpen = 82;        // create the bulletin file
inline constexpr Location kBulletinTitle = 83;       // write lines 1 to 3, title and top frame
inline constexpr Location kBulletinGraph = 84;       // write lines 4 to 18, the graph rows
inline constexpr Location kBulletinAxis = 85;        // write lines 19 to 21, the axis
inline constexpr Location kBulletinSpeeds = 86;      // write lines 22 and 23, the speed summary

}  // namespace callstats::loc
