// Location numbers: one for every call in the program of an operation that can fail. A report
// "Error 62  at pgm-ctr: 41 " names the call by its number; the manual page's location table
// lists them. The numbers are part of the program's interface: never renumber one, only add.
//
// The one list of them is CALLSTATS_LOCATIONS: each entry is the number, the constant's name and
// the words a sysop reads for it (what the program was doing there), the same words and name as
// in the manual page's location table. The constants below and locationWords() are made
// from it.
#pragma once

#include <string_view>

#include "textio/core/run_time_error.h"

// X(number, name, words) for every location, in the order of their numbers.
#define CALLSTATS_LOCATIONS(X)                                                            \
  /* Reading CALLPLOT.CFG (10-19). */                                                     \
  X(10, kConfigOpen, "open CALLPLOT.CFG")                                                 \
  X(11, kConfigSystemName, "read setting 1, the board's name")                            \
  X(12, kConfigCallerLog, "read setting 2, the caller log's path")                        \
  X(13, kConfigNodeCount, "read setting 3, the node count")                               \
  X(14, kConfigBulletin, "read setting 4, the bulletin's path")                           \
  X(15, kConfigNodeCountRound, "round the node count to a whole number")                  \
  /* The run sequence (20-39). */                                                         \
  X(20, kCreateNodeTable, "create the node table from the node count")                    \
  X(21, kHomeCursor, "cursor to row 1, column 1 after clearing")                          \
  X(22, kNextLogCursor, "cursor to row 1 to name the next caller log (--log)")            \
  X(23, kNextLogCursorBack, "cursor back below the progress line after naming it")        \
  X(30, kRunClear, "run \"CLS\" through COMSPEC")                                         \
  X(31, kRunType, "run \"TYPE \" and the bulletin through COMSPEC")                       \
  X(32, kTypeCommandText, "join \"TYPE \" and the bulletin's path")                       \
  X(33, kUnforeseenFailure, "a failure without a location of its own, caught at the top") \
  /* Scanning the caller log (40-59). */                                                  \
  X(40, kLogOpen, "open the caller log")                                                  \
  X(41, kLogRead, "read a field of the caller log")                                       \
  X(42, kLogAtEnd, "test the caller log for its end")                                     \
  X(43, kLogMarkerPosition, "step to the next position of a field")                       \
  X(44, kProgressCursor, "cursor to row 2 for the progress line")                         \
  X(45, kCallsSeen, "count the entry in callsSeen")                                       \
  X(46, kEntryHour, "round the hour of an entry")                                         \
  X(47, kEntryMinute, "round the minute of an entry")                                     \
  X(48, kEntryNode, "round the node of an entry")                                         \
  X(49, kEntryBaud, "round the speed of an entry")                                        \
  X(50, kEntryHourPlace, "work out where the hour stands")                                \
  X(51, kEntryHourText, "cut the hour's characters from the field")                       \
  X(52, kEntryMinutePlace, "work out where the minute stands")                            \
  X(53, kEntryMinuteText, "cut the minute's characters from the field")                   \
  X(54, kEntryNodePlace, "work out where the node stands")                                \
  X(55, kEntryNodeText, "cut the node's character from the field")                        \
  X(56, kEntryBaudPlace, "work out where the speed stands")                               \
  X(57, kEntryBaudText, "cut the speed's characters from the field")                      \
  /* Counting an entry (60-69). */                                                        \
  X(60, kSlotIndex, "double the hour for its half-hour slot")                             \
  X(61, kSlotCount, "count the entry in its half-hour slot")                              \
  X(62, kNodeCount, "count the entry on its node")                                        \
  X(63, kBaudCount, "count the entry in its speed class")                                 \
  X(64, kSlotSecondHalf, "step to the second half of the hour")                           \
  X(65, kNoDatedEntry, "find the newest date of the caller logs (--days)")                \
  X(66, kWindowSlotCount, "add the window's days to a half-hour slot (--days)")           \
  X(67, kWindowNodeCount, "add the window's days to a node (--days)")                     \
  X(68, kWindowBaudCount, "add the window's days to a speed class (--days)")              \
  X(69, kDayCounts, "make room for the counts of a date")                                 \
  /* Writing SYSOP.RPT (100-119). */                                                      \
  X(100, kSysopOpen, "create SYSOP.RPT")                                                  \
  X(101, kSysopNode1Label, "line 1: write \"Node 1 calls : \"")                           \
  X(102, kSysopNode1Count, "line 1: write the calls on node 1")                           \
  X(103, kSysopNode2Label, "line 1: write \"  Node 2 calls : \"")                         \
  X(104, kSysopNode2Count, "line 1: write the calls on node 2")                           \
  X(105, kSysopNodesEnd, "line 1: end the line")                                          \
  X(106, kSysopSpeedLabel, "lines 2 to 7: write the speed's label")                       \
  X(107, kSysopSpeedCount, "lines 2 to 7: write the speed's calls")                       \
  X(108, kSysopSpeedEnd, "lines 2 to 7: end the line")                                    \
  X(109, kSysopFirstSlotLabel, "lines 8 to 31: the first half-hour's label")              \
  X(110, kSysopFirstSlotCount, "lines 8 to 31: its calls")                                \
  X(111, kSysopSlotGap, "lines 8 to 31: the two blanks between")                          \
  X(112, kSysopSecondSlotLabel, "lines 8 to 31: the second half-hour's label")            \
  X(113, kSysopSecondSlotCount, "lines 8 to 31: its calls")                               \
  X(114, kSysopSlotEnd, "lines 8 to 31: end the line")                                    \
  X(115, kSysopClose, "close SYSOP.RPT")                                                  \
  /* Writing the bulletin (120-169). */                                                   \
  X(120, kBulletinTotal, "add up the speed counts for the title")                         \
  X(121, kBulletinLabel, "cut a graph label to its last two characters")                  \
  X(122, kBulletinOpen, "create the bulletin file")                                       \
  X(123, kBulletinFirstLine, "line 1: write the blank")                                   \
  X(124, kBulletinFirstLineEnd, "line 1: end the line")                                   \
  X(125, kBulletinTitleStart, "line 2: \"     Call Statistics Graph for \"")              \
  X(126, kBulletinTitleName, "line 2: the board's name")                                  \
  X(127, kBulletinTitleMiddle, "line 2: \", representing \"")                             \
  X(128, kBulletinTitleTotal, "line 2: the total of the speed counts")                    \
  X(129, kBulletinTitleCalls, "line 2: \" Calls\"")                                       \
  X(130, kBulletinTitleEnd, "line 2: end the line")                                       \
  X(131, kBulletinTopLeft, "line 3: the top left corner")                                 \
  X(132, kBulletinTopEdge, "line 3: the top edge")                                        \
  X(133, kBulletinTopRight, "line 3: the top right corner")                               \
  X(134, kBulletinTopJoin, "line 3: join its parts")                                      \
  X(135, kBulletinTopWrite, "line 3: write it")                                           \
  X(136, kBulletinTopEnd, "line 3: end the line")                                         \
  X(137, kBulletinEvenMark, "the mark of a first half-hour")                              \
  X(138, kBulletinOddMark, "the mark of a second half-hour")                              \
  X(139, kBulletinSide, "the graph's side")                                               \
  X(140, kBulletinRowJoin, "lines 4 to 18: join a graph row")                             \
  X(141, kBulletinRowWrite, "lines 4 to 18: write it")                                    \
  X(142, kBulletinRowEnd, "lines 4 to 18: end the line")                                  \
  X(143, kBulletinBottomLeft, "line 19: the bottom left corner")                          \
  X(144, kBulletinBottomEdgeLeft, "line 19: the edge before the text")                    \
  X(145, kBulletinBottomEdgeRight, "line 19: the edge behind the text")                   \
  X(146, kBulletinBottomRight, "line 19: the bottom right corner")                        \
  X(147, kBulletinBottomJoin, "line 19: join its parts")                                  \
  X(148, kBulletinBottomWrite, "line 19: write it")                                       \
  X(149, kBulletinBottomEnd, "line 19: end the line")                                     \
  X(150, kBulletinHoursWrite, "line 20: write the hours")                                 \
  X(151, kBulletinHoursEnd, "line 20: end the line")                                      \
  X(152, kBulletinGapWrite, "line 21: write the blank")                                   \
  X(153, kBulletinGapEnd, "line 21: end the line")                                        \
  X(154, kBulletinSpeedZone, "lines 22, 23: move to the next zone")                       \
  X(155, kBulletinSpeedLabel, "lines 22, 23: write a speed's label")                      \
  X(156, kBulletinSpeedCount, "lines 22, 23: write its calls")                            \
  X(157, kBulletinSpeedEnd, "lines 22, 23: end the line")                                 \
  X(158, kBulletinClose, "close the bulletin file")                                       \
  /* Writing the files of the output options (170-189). */                                \
  X(170, kAnsiOpen, "create the ANSI bulletin (--ansi)")                                  \
  X(171, kAnsiWrite, "write a line of the ANSI bulletin")                                 \
  X(172, kAnsiClose, "close the ANSI bulletin")                                           \
  X(173, kAsciiOpen, "create the ASCII bulletin (--ascii)")                               \
  X(174, kAsciiWrite, "write a line of the ASCII bulletin")                               \
  X(175, kAsciiClose, "close the ASCII bulletin")                                         \
  X(176, kUtf8Open, "create the UTF-8 bulletin (--utf8)")                                 \
  X(177, kUtf8Write, "write a line of the UTF-8 bulletin")                                \
  X(178, kUtf8Close, "close the UTF-8 bulletin")                                          \
  X(179, kJsonOpen, "create the JSON tallies (--json)")                                   \
  X(180, kJsonWrite, "write a line of the JSON tallies")                                  \
  X(181, kJsonClose, "close the JSON tallies")                                            \
  X(182, kSvgOpen, "create the SVG chart (--svg)")                                        \
  X(183, kSvgWrite, "write a line of the SVG chart")                                      \
  X(184, kSvgClose, "close the SVG chart")                                                \
  /* Writing the day chart and its forms (190-209). */                                    \
  X(190, kDayChartOpen, "create the day chart (--day-chart)")                             \
  X(191, kDayChartWrite, "write a line of the day chart")                                 \
  X(192, kDayChartClose, "close the day chart")                                           \
  X(193, kDayAnsiOpen, "create the ANSI day chart (--day-ansi)")                          \
  X(194, kDayAnsiWrite, "write a line of the ANSI day chart")                             \
  X(195, kDayAnsiClose, "close the ANSI day chart")                                       \
  X(196, kDayAsciiOpen, "create the ASCII day chart (--day-ascii)")                       \
  X(197, kDayAsciiWrite, "write a line of the ASCII day chart")                           \
  X(198, kDayAsciiClose, "close the ASCII day chart")                                     \
  X(199, kDayUtf8Open, "create the UTF-8 day chart (--day-utf8)")                         \
  X(200, kDayUtf8Write, "write a line of the UTF-8 day chart")                            \
  X(201, kDayUtf8Close, "close the UTF-8 day chart")

namespace callstats::loc {

// Turns one list entry into one constant: X(41, kLogRead, ...) becomes `inline constexpr Location
// kLogRead = 41;`. `words` goes unused here, but the parameter must stay because the list hands
// three arguments to whatever macro it is given. The semicolon belongs to the macro, since the
// list puts nothing between its entries. `inline` lets every source file that includes this header
// share one definition of each constant.
#define CALLSTATS_LOCATION_CONSTANT(number, name, words) inline constexpr Location name = number;
// Declares the constants in callstats::loc, one for each entry. The headings inside the list are
// harmless: comments become blanks before macros are expanded. Each line of the list but the last
// must end in a backslash, or the macro would stop there. Two entries with the same name fail to
// compile as a redefinition, but two with the same number compile, so a new entry needs a number
// that is not in the list yet. The helper macro is undefined right after use because macros ignore
// namespaces and would reach every file that includes this one.
CALLSTATS_LOCATIONS(CALLSTATS_LOCATION_CONSTANT)
#undef CALLSTATS_LOCATION_CONSTANT

/// One entry of the list.
struct LocationEntry {
  // The key that locationWords() compares, and the same value as the constant made from this
  // entry. The numbers rise through the list but have gaps (15 is followed by 20, 33 by 40, 69 by
  // 100), so a number is not a position in kLocations: the entry at index 14 is number 40. Code
  // that wants an entry has to search for it. The table's braces also guard the value: a number
  // that does not fit Location is a narrowing conversion there and does not compile.
  Location number;
  // Made by the preprocessor's # operator from the identifier in the list, so the text and the
  // constant cannot drift apart: renaming the constant in its entry renames both. The view owns
  // nothing; it refers to a string literal, which lives as long as the program, so an entry or
  // this view can be copied and kept freely. locationWords() does not look at this field, and a
  // changed name has no effect on its search.
  std::string_view name;   // "kConfigOpen"
  // Taken from the list as it stands, without the # operator, because it is a string literal
  // already; # would add a second pair of quotes and show the backslashes. Entry 30 therefore
  // reads: run "CLS" through COMSPEC, with plain quotes. Commas are allowed, as in "read setting
  // 1, the board's name", since a comma inside a literal does not separate macro arguments. The
  // text must not be empty, because an empty result of locationWords() means that the number is
  // not in the list.
  std::string_view words;  // "open CALLPLOT.CFG"
};

/// Every location, in the order of their numbers.
inline constexpr LocationEntry kLocations[] = {
#define CALLSTATS_LOCATION_ENTRY(number, name, words) {number, #name, words},
    CALLSTATS_LOCATIONS(CALLSTATS_LOCATION_ENTRY)
#undef CALLSTATS_LOCATION_ENTRY
};

/// What the program was doing at `location`, in the words of the location table ("read a field
/// of the caller log"); empty for a number that names no location.
constexpr std::string_view locationWords(Location location) {
  // Searches from the front, because the gaps in the numbering rule out using the location as an
  // index. For 41 it passes 10 to 15, 20 to 23, 30 to 33 and 40, and stops at the 16th entry. The
  // result does not depend on the list being sorted, so a misplaced entry would still be found.
  // The array takes its length from the list, so a new entry is covered without a change here. The
  // loop reads only constants, which lets the function run at compile time as well.
  for (const LocationEntry& entry : kLocations) {
    // Only an exact match counts; a number in a gap does not get the words of its neighbour. Thus
    // 62 gives "count the entry on its node", while 58, between 57 and 60, matches nothing and
    // runs through to the end. The first match ends the search, so if two entries shared a number,
    // the later one's words could never be returned. The view stays valid after the return,
    // because it refers to a literal and not to anything local to this function.
    if (entry.number == location) return entry.words;
  }
  // Reached for numbers in the gaps, such as 16 or 58, for those below 10 and for those above 201.
  // The result is a view of length 0 whose data pointer is null, so a caller should test empty()
  // and must not hand data() to a function that expects a C string. An unknown number is an
  // ordinary result here and raises no error. The report from runTimeErrorMessage() does not
  // depend on it, as that prints the number itself and does not look up the words.
  return {};
}

}  // namespace callstats::loc
