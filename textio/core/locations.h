// Location numbers: one for every call in the program of an operation that can fail. A report
// "Error 62  at pgm-ctr: 41 " names the call by its number; the README and the manual page list
// them. The numbers are part of the program's interface: never renumber one, only add.
#pragma once

#include "textio/core/run_time_error.h"

namespace callstats::loc {

// Reading CALLPLOT.CFG (10-19).
inline constexpr Location kConfigOpen = 10;          // open CALLPLOT.CFG
inline constexpr Location kConfigSystemName = 11;    // read setting 1, the board's name
inline constexpr Location kConfigCallerLog = 12;     // read setting 2, the caller log's path
inline constexpr Location kConfigNodeCount = 13;     // read setting 3, the node count
inline constexpr Location kConfigBulletin = 14;      // read setting 4, the bulletin's path
inline constexpr Location kConfigNodeCountRound = 15;  // round the node count to a whole number

// The run sequence (20-39).
inline constexpr Location kCreateNodeTable = 20;     // create the node table from the node count
inline constexpr Location kHomeCursor = 21;          // cursor to row 1, column 1 after clearing
inline constexpr Location kRunClear = 30;            // run "CLS" through COMSPEC
inline constexpr Location kRunType = 31;             // run "TYPE " and the bulletin through COMSPEC
inline constexpr Location kTypeCommandText = 32;     // join "TYPE " and the bulletin's path
inline constexpr Location kUnforeseenFailure = 33;   // a failure without a location of its own

// Scanning the caller log (40-59).
inline constexpr Location kLogOpen = 40;             // open the caller log
inline constexpr Location kLogRead = 41;             // read a field of the caller log
inline constexpr Location kLogAtEnd = 42;            // test the caller log for its end
inline constexpr Location kLogMarkerPosition = 43;   // step to the next position of a field
inline constexpr Location kProgressCursor = 44;      // cursor to row 2 for the progress line
inline constexpr Location kCallsSeen = 45;           // count the entry in callsSeen
inline constexpr Location kEntryHour = 46;           // round the hour of an entry
inline constexpr Location kEntryMinute = 47;         // round the minute of an entry
inline constexpr Location kEntryNode = 48;           // round the node of an entry
inline constexpr Location kEntryBaud = 49;           // round the speed of an entry
inline constexpr Location kEntryHourPlace = 50;      // work out where the hour stands
inline constexpr Location kEntryHourText = 51;       // cut the hour's characters from the field
inline constexpr Location kEntryMinutePlace = 52;    // work out where the minute stands
inline constexpr Location kEntryMinuteText = 53;     // cut the minute's characters from the field
inline constexpr Location kEntryNodePlace = 54;      // work out where the node stands
inline constexpr Location kEntryNodeText = 55;       // cut the node's character from the field
inline constexpr Location kEntryBaudPlace = 56;      // work out where the speed stands
inline constexpr Location kEntryBaudText = 57;       // cut the speed's characters from the field

// Counting an entry (60-69).
inline constexpr Location kSlotIndex = 60;           // double the hour for its half-hour slot
inline constexpr Location kSlotCount = 61;           // count the entry in its half-hour slot
inline constexpr Location kNodeCount = 62;           // count the entry on its node
inline constexpr Location kBaudCount = 63;           // count the entry in its speed class
inline constexpr Location kSlotSecondHalf = 64;      // step to the second half of the hour

// Writing SYSOP.RPT (100-119).
inline constexpr Location kSysopOpen = 100;          // create SYSOP.RPT
inline constexpr Location kSysopNode1Label = 101;    // line 1: write "Node 1 calls : "
inline constexpr Location kSysopNode1Count = 102;    // line 1: write the calls on node 1
inline constexpr Location kSysopNode2Label = 103;    // line 1: write "  Node 2 calls : "
inline constexpr Location kSysopNode2Count = 104;    // line 1: write the calls on node 2
inline constexpr Location kSysopNodesEnd = 105;      // line 1: end the line
inline constexpr Location kSysopSpeedLabel = 106;    // lines 2 to 7: write the speed's label
inline constexpr Location kSysopSpeedCount = 107;    // lines 2 to 7: write the speed's calls
inline constexpr Location kSysopSpeedEnd = 108;      // lines 2 to 7: end the line
inline constexpr Location kSysopFirstSlotLabel = 109;   // lines 8 to 31: the first half-hour's label
inline constexpr Location kSysopFirstSlotCount = 110;   // lines 8 to 31: its calls
inline constexpr Location kSysopSlotGap = 111;          // lines 8 to 31: the two blanks between
inline constexpr Location kSysopSecondSlotLabel = 112;  // lines 8 to 31: the second half-hour's label
inline constexpr Location kSysopSecondSlotCount = 113;  // lines 8 to 31: its calls
inline constexpr Location kSysopSlotEnd = 114;          // lines 8 to 31: end the line
inline constexpr Location kSysopClose = 115;            // close SYSOP.RPT

// Writing the bulletin (120-169).
inline constexpr Location kBulletinTotal = 120;      // add up the speed counts for the title
inline constexpr Location kBulletinLabel = 121;      // cut a graph label to its last two characters
inline constexpr Location kBulletinOpen = 122;       // create the bulletin file
inline constexpr Location kBulletinFirstLine = 123;      // line 1: write the blank
inline constexpr Location kBulletinFirstLineEnd = 124;   // line 1: end the line
inline constexpr Location kBulletinTitleStart = 125;     // line 2: "     Call Statistics Graph for "
inline constexpr Location kBulletinTitleName = 126;      // line 2: the board's name
inline constexpr Location kBulletinTitleMiddle = 127;    // line 2: ", representing "
inline constexpr Location kBulletinTitleTotal = 128;     // line 2: the total of the speed counts
inline constexpr Location kBulletinTitleCalls = 129;     // line 2: " Calls"
inline constexpr Location kBulletinTitleEnd = 130;       // line 2: end the line
inline constexpr Location kBulletinTopLeft = 131;        // line 3: the top left corner
inline constexpr Location kBulletinTopEdge = 132;        // line 3: the top edge
inline constexpr Location kBulletinTopRight = 133;       // line 3: the top right corner
inline constexpr Location kBulletinTopJoin = 134;        // line 3: join its parts
inline constexpr Location kBulletinTopWrite = 135;       // line 3: write it
inline constexpr Location kBulletinTopEnd = 136;         // line 3: end the line
inline constexpr Location kBulletinEvenMark = 137;       // the mark of a first half-hour
inline constexpr Location kBulletinOddMark = 138;        // the mark of a second half-hour
inline constexpr Location kBulletinSide = 139;           // the graph's side
inline constexpr Location kBulletinRowJoin = 140;        // lines 4 to 18: join a graph row
inline constexpr Location kBulletinRowWrite = 141;       // lines 4 to 18: write it
inline constexpr Location kBulletinRowEnd = 142;         // lines 4 to 18: end the line
inline constexpr Location kBulletinBottomLeft = 143;     // line 19: the bottom left corner
inline constexpr Location kBulletinBottomEdgeLeft = 144;   // line 19: the edge before the text
inline constexpr Location kBulletinBottomEdgeRight = 145;  // line 19: the edge behind the text
inline constexpr Location kBulletinBottomRight = 146;    // line 19: the bottom right corner
inline constexpr Location kBulletinBottomJoin = 147;     // line 19: join its parts
inline constexpr Location kBulletinBottomWrite = 148;    // line 19: write it
inline constexpr Location kBulletinBottomEnd = 149;      // line 19: end the line
inline constexpr Location kBulletinHoursWrite = 150;     // line 20: write the hours
inline constexpr Location kBulletinHoursEnd = 151;       // line 20: end the line
inline constexpr Location kBulletinGapWrite = 152;       // line 21: write the blank
inline constexpr Location kBulletinGapEnd = 153;         // line 21: end the line
inline constexpr Location kBulletinSpeedZone = 154;      // lines 22, 23: move to the next zone
inline constexpr Location kBulletinSpeedLabel = 155;     // lines 22, 23: write a speed's label
inline constexpr Location kBulletinSpeedCount = 156;     // lines 22, 23: write its calls
inline constexpr Location kBulletinSpeedEnd = 157;       // lines 22, 23: end the line
inline constexpr Location kBulletinClose = 158;          // close the bulletin file

}  // namespace callstats::loc
