#include "analysis/caller_log_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"
#include "textio/platform.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

// A log line holding one entry: `before`, then the marker, a blank, `time` at places 10 and on,
// the node digit at place 42 and `speed` at places 47 to 50 behind the marker's first character.
std::string entryLine(std::string_view time, std::string_view node = "1",
                      std::string_view speed = "2400", std::string_view before = "Ann Smith ") {
  std::string line =
      std::string(before) + "called at " + std::string(time) + " from Springfield IL";
  line.resize(before.size() + 42, ' ');
  line += node;
  line += " at ";
  line += speed;
  line += " baud";
  return line;
}

const std::string kEntry1 = entryLine("01:10");
const std::string kEntry2 = entryLine("02:20");
const std::string kEntry3 = entryLine("03:30");

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : files(fileSystem), console(screen, 80, CursorPosition{1, 1}) {
    tally.nodeCalls.create(9, loc::kCreateNodeTable);
  }

  ErrorSeen scan(std::string_view log) {
    testing::writeBytes("CALLERS.LOG", log);
    return errorOf([&] { scanCallerLog("CALLERS.LOG", tally, files, console); });
  }
  int16_t slot(int32_t index) const { return tally.slotCalls.at(index); }
  int16_t node(int32_t index) const { return tally.nodeCalls.at(index); }
  int16_t baud(BaudClass c) const { return tally.baudCalls.at(static_cast<int32_t>(c)); }
  std::string row(int16_t r) const { return std::string(console.rowText(r)); }

  testing::ScratchDir dir;
  PlatformFileSystem fileSystem;
  FileTable files;
  NullScreenBackend screen;
  Console console;
  CallTally tally;
};

struct EndCase {
  const char* name;
  std::string log;
  int16_t callsSeen;
  ErrorSeen error;
};

// The end of the log is asked before each read, so every field read is scanned.
TEST_F(ScanTest, EveryFieldUpToTheEndOfTheDataIsScanned) {
  const std::string crlf = kEntry1 + "\r\n" + kEntry2 + "\r\n" + kEntry3 + "\r\n";
  const std::string lf = kEntry1 + "\n" + kEntry2 + "\n" + kEntry3 + "\n";
  const ErrorSeen pastEnd{errc::kInputPastEnd, loc::kLogRead};
  const EndCase cases[] = {
      {"CR LF line ends", crlf, 3, {}},
      {"LF line ends", lf, 3, {}},
      {"CR line ends", kEntry1 + "\r" + kEntry2 + "\r" + kEntry3 + "\r", 3, {}},
      {"CR LF and a trailing empty line", crlf + "\r\n", 3, {}},
      {"LF and a trailing empty line", lf + "\n", 3, {}},
      {"byte 26 after the last line end", crlf + "\x1a", 3, {}},
      {"byte 26 after a line end ends the data", kEntry1 + "\r\n\x1a" + kEntry2 + "\r\n", 1, {}},
      {"lines without entries", "LOGON\r\n" + kEntry1 + "\r\nUPLOAD x.zip\r\n\r\n", 1, {}},
      {"empty log", "", 0, {}},
      {"first byte 26", "\x1a" + crlf, 0, {}},
      {"last line without line end", kEntry1 + "\r\n" + kEntry2 + "\r\n" + kEntry3, 2, pastEnd},
      {"byte 26 inside the last line", kEntry1 + "\r\n" + kEntry2 + "\x1a\r\n", 1, pastEnd},
      {"blanks after the last line end", crlf + "   ", 3, pastEnd},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    tally = CallTally{};
    tally.nodeCalls.create(9, loc::kCreateNodeTable);
    files.closeAll();
    EXPECT_EQ(scan(c.log), c.error);
    EXPECT_EQ(tally.callsSeen, c.callsSeen);
    EXPECT_EQ(baud(BaudClass::Baud2400), c.callsSeen);
    if (c.error.code == 0) {
      // The log is closed at its end.
      EXPECT_EQ(errorOf([&] { files.atEnd(1, loc::kLogAtEnd); }).code, errc::kBadFileMode);
    }
  }
}

TEST_F(ScanTest, RoadOfOneCallEntry) {
  const std::string line = entryLine("14:05", "1", "2400", "Ann Smith ");
  ASSERT_EQ(line.find("called at"), 10u);  // position 11
  ASSERT_EQ(line.substr(52, 1), "1");      // position 53
  ASSERT_EQ(line.substr(57, 4), "2400");   // positions 58 to 61
  EXPECT_EQ(scan(line + "\r\n"), ErrorSeen{});
  EXPECT_EQ(tally.callsSeen, 1);
  EXPECT_EQ(slot(28), 1);
  EXPECT_EQ(node(1), 1);
  EXPECT_EQ(baud(BaudClass::Baud2400), 1);
}

TEST_F(ScanTest, MarkerTwiceInOneFieldGivesTwoEntries) {
  const std::string first = entryLine("10:15", "2", "1200", "");
  const std::string line = first + " " + entryLine("11:45", "3", "9600", "");
  EXPECT_EQ(scan("x" + line + "\r\n"), ErrorSeen{});
  EXPECT_EQ(tally.callsSeen, 2);
  EXPECT_EQ(slot(20), 1);
  EXPECT_EQ(slot(23), 1);
  EXPECT_EQ(node(2), 1);
  EXPECT_EQ(node(3), 1);
  EXPECT_EQ(baud(BaudClass::Baud1200), 1);
  EXPECT_EQ(baud(BaudClass::Baud9600), 1);
}

// The marker is found wherever it starts in a field, whatever the field's length, among bytes
// that look like its first and last characters; a near miss at the same places is no entry.
TEST_F(ScanTest, MarkerIsFoundAtEveryPlaceOfAField) {
  const std::string filler = "ccttc tct catt ctc ttcc tccct ctcct ttct cctt ctct ctcc tttc ctt";
  std::string log;
  int expected = 0;
  for (std::size_t size = 9; size <= 40; ++size) {
    for (std::size_t start = 0; start + 9 <= size; ++start) {
      for (const char* marker : {"called at", "calleD at", "called_at", "cal ed at"}) {
        std::string line = filler.substr(0, size);
        line.replace(start, 9, marker);
        log += line + "\r\n";
      }
      ++expected;
    }
  }
  // Two markers side by side, and one right behind a near miss.
  log += "called atcalled at\r\ncalled acalled at\r\n";
  expected += 3;
  EXPECT_EQ(scan(log), ErrorSeen{});
  EXPECT_EQ(tally.callsSeen, expected);
}

TEST_F(ScanTest, MarkerMatchesOnlyByteForByte) {
  const std::string log =
      "Ann Called at 14:05\r\nBob called  at 14:05\r\nCal CALLED AT 1\r\n"
      "called a\r\ncalled\r\n";
  EXPECT_EQ(scan(log), ErrorSeen{});
  EXPECT_EQ(tally.callsSeen, 0);
}

struct ValueCase {
  const char* name;
  std::string line;
  int32_t slot;
  int32_t node;
  int16_t baudClassOrMinus;  // -1: no class
};

// Values come from the places behind the marker; places behind the field's end give a shorter
// or empty text, and a text without a leading number gives 0.
TEST_F(ScanTest, ValuesFromShortOrOddFields) {
  const std::string marker = "called at 08:00 from Springfield IL";
  std::string upToNode = marker;
  upToNode.resize(42, ' ');
  const ValueCase cases[] = {
      {"hour of a blank and a digit", entryLine(" 9:05", "1", "0300"), 18, 1, 1},
      {"hour of a digit and a colon", entryLine("9:05"), 18, 1, 3},
      {"minute 30: second half", entryLine("09:30"), 19, 1, 3},
      {"node letter", entryLine("08:00", "x"), 16, 0, 3},
      {"node blank", entryLine("08:00", " "), 16, 0, 3},
      {"speed word", entryLine("08:00", "1", "Locl"), 16, 1, 0},
      {"five-digit speed", entryLine("08:00", "1", "19200"), 16, 1, -1},
      {"field ends 44 places behind the marker", upToNode + "5ab", 16, 5, 0},
      {"field ends 48 places behind the marker", upToNode + "5 at 24", 16, 5, -1},
      {"field ends before the node", upToNode, 16, 0, 0},
      {"comma at place 42", upToNode + ",1 at 2400", 16, 0, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    tally = CallTally{};
    tally.nodeCalls.create(9, loc::kCreateNodeTable);
    EXPECT_EQ(scan(c.line + "\r\n"), ErrorSeen{});
    EXPECT_EQ(tally.callsSeen, 1);
    EXPECT_EQ(slot(c.slot), 1);
    EXPECT_EQ(node(c.node), 1);
    for (int16_t b = 0; b < kBaudClassCount; ++b) {
      EXPECT_EQ(tally.baudCalls.at(b), b == c.baudClassOrMinus ? 1 : 0) << "class " << b;
    }
  }
}

TEST_F(ScanTest, TextBehindACommaIsAFieldOfItsOwn) {
  std::string first = "called at 08:00";
  first.resize(30, ' ');
  EXPECT_EQ(scan(first + "," + entryLine("12:00", "3", "2400", "") + "\r\n"), ErrorSeen{});
  EXPECT_EQ(tally.callsSeen, 2);
  EXPECT_EQ(slot(16), 1);
  EXPECT_EQ(slot(24), 1);
  EXPECT_EQ(node(0), 1);
  EXPECT_EQ(node(3), 1);
  EXPECT_EQ(baud(BaudClass::Local), 1);
  EXPECT_EQ(baud(BaudClass::Baud2400), 1);
}

TEST_F(ScanTest, ProgressLineOnRowTwoKeepsTheTailOfALongerOne) {
  std::string log;
  for (int i = 1; i <= 11; ++i) log += entryLine("07:00", "2", "1200") + "\r\n";
  log += entryLine("09:05", "1", "2400") + "\r\n";
  log += entryLine("09:05", "1", "Locl") + "\r\n";
  EXPECT_EQ(scan(log), ErrorSeen{});
  const std::string latest = "Processing Call # 13  Call at : 9 : 5  at  0  baud on Node 1 ";
  ASSERT_EQ(latest.size(), 61u);
  EXPECT_EQ(row(2), latest + " 1 " + std::string(16, ' '));
  EXPECT_EQ(row(3), std::string(80, ' '));
  EXPECT_EQ(console.cursor().row, 3);
  EXPECT_EQ(console.cursor().column, 1);
}

TEST_F(ScanTest, OverflowingSpeedEndsTheRunAfterTheFirstPieces) {
  EXPECT_EQ(scan(entryLine("08:00", "1", "9E99") + "\r\n"),
            (ErrorSeen{errc::kOverflow, loc::kEntryBaud}));
  EXPECT_EQ(row(2), "Processing Call # 1  " + std::string(59, ' '));
  EXPECT_EQ(tally.slotCalls.at(16), 0);
}

TEST_F(ScanTest, CallsSeenPassing32767IsOverflow) {
  for (int i = 0; i < 32767; ++i) checkedIncrement(tally.callsSeen, loc::kCallsSeen);
  EXPECT_EQ(scan(kEntry1 + "\r\n"), (ErrorSeen{errc::kOverflow, loc::kCallsSeen}));
  EXPECT_EQ(row(2), std::string(80, ' '));
  EXPECT_EQ(baud(BaudClass::Baud2400), 0);
}

TEST_F(ScanTest, MissingOrUnnamedLog) {
  EXPECT_EQ(errorOf([&] { scanCallerLog("NOLOG.TXT", tally, files, console); }),
            (ErrorSeen{errc::kFileNotFound, loc::kLogOpen}));
  EXPECT_EQ(errorOf([&] { scanCallerLog("", tally, files, console); }),
            (ErrorSeen{errc::kBadFileName, loc::kLogOpen}));
}

// The scan finds the markers of a whole block at once and looks only at fields that hold one.
// Whatever the blocks are (the file system gives a few bytes or many per read), it must count
// exactly what the loop written out plainly counts: every field, every position compared.
struct ScanResult {
  std::vector<int16_t> slots, nodes, bauds;
  int16_t callsSeen = 0;
  std::string progressRow;
  friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

ScanResult scanWithChunks(const std::string& log, std::size_t readChunk, bool plainLoop) {
  testing::FakeFileSystem fs;
  fs.files["CALLERS.LOG"] = log;
  fs.readChunk = readChunk;
  FileTable files(fs);
  NullScreenBackend screen;
  Console console(screen, 80, CursorPosition{1, 1});
  CallTally tally;
  tally.nodeCalls.create(9, loc::kCreateNodeTable);
  if (plainLoop) {
    files.openInput(1, "CALLERS.LOG", loc::kLogOpen);
    while (!files.atEnd(1, loc::kLogAtEnd)) {
      const Text field = files.readTextField(1, loc::kLogRead);
      for (int16_t i = 1; i <= textLength(field); ++i) {
        if (substringView(field, i, 9, loc::kLogRead) == kCallMarker) {
          recordCallEntry(field, i, tally, console);
        }
      }
    }
    files.closeFile(1);
  } else {
    scanCallerLog("CALLERS.LOG", tally, files, console);
  }
  ScanResult result;
  for (int32_t i = 0; i < tally.slotCalls.size(); ++i)
    result.slots.push_back(tally.slotCalls.at(i));
  for (int32_t i = 0; i < tally.nodeCalls.size(); ++i)
    result.nodes.push_back(tally.nodeCalls.at(i));
  for (int32_t i = 0; i < tally.baudCalls.size(); ++i)
    result.bauds.push_back(tally.baudCalls.at(i));
  result.callsSeen = tally.callsSeen;
  result.progressRow = std::string(console.rowText(2));
  return result;
}

TEST(ScanBlocksTest, CountsWhatThePlainLoopCountsForAnyBlocks) {
  // Pieces that put markers where blocks and fields make the search hard: inside quotes across
  // a line end, behind commas and blanks, across a field's 255-character end, twice in a field,
  // as near misses, and on lines ended by LF alone.
  const std::vector<std::string> pieces = {
      kEntry1 + "\r\n",
      entryLine("13:45", "2", "9600", "Bob,") + "\r\n",
      entryLine("07:05", "3", "300 ", "\"quoted ") + "\r\n still quoted\"\r\n",
      std::string(250, 'x') + "called at 11:11 split by the field's end\r\n",
      std::string(255, 'y') + "called at 12:12 right behind a field's end" + std::string(50, ' ') +
          "\r\n",
      "called at 01:02 called at 03:04                       5    1200\r\n",
      "   Logon, Called at 10:00, called  at 10:00, calledat\r\n",
      entryLine("22:30", "1", "4800", "   ") + "\n",
      "\r\n",
      "\n\n",
      "  , ,,\r\n",
      "callecalled at 23:59\r\n",
  };
  std::mt19937 random(1991);
  std::string log;
  for (int i = 0; i < 400; ++i) log += pieces[random() % pieces.size()];

  const ScanResult expected = scanWithChunks(log, static_cast<std::size_t>(-1), true);
  ASSERT_GT(expected.callsSeen, 200);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{255},
                            std::size_t{256}, std::size_t{1000}, static_cast<std::size_t>(-1)}) {
    EXPECT_EQ(scanWithChunks(log, chunk, false), expected) << "reads of " << chunk << " bytes";
  }
}

TEST(ScanBlocksTest, MarkersCloserThanTheBlocksListHoldsAndTheDataEnd) {
  // Markers more often than once per 64 bytes (more than the file table lists per block of
  // 64 KiB), some in fields behind commas, and a byte 26 that ends the data in the third
  // block, with markers behind it.
  std::string log;
  for (int i = 0; log.size() < 150000; ++i) {
    log += i % 3 == 0 ? "called at 0" + std::to_string(i % 10) + ":15\r\n" : "called at,x\r\n";
  }
  log += "called at 12:00\r\n\x1a called at 13:00\r\ncalled at\r\n";
  const ScanResult expected = scanWithChunks(log, static_cast<std::size_t>(-1), true);
  ASSERT_GT(expected.callsSeen, 10000);
  for (std::size_t chunk : {std::size_t{9}, std::size_t{4096}, static_cast<std::size_t>(-1)}) {
    EXPECT_EQ(scanWithChunks(log, chunk, false), expected) << "reads of " << chunk << " bytes";
  }
}

// recordCallEntry as the rules write it: every value cut as a text of its own and converted by
// the general number rules, every piece of the progress line shown by its own call.
void recordCallEntryPieceByPiece(std::string_view field, int16_t position, CallTally& tally,
                                 Console& console) {
  auto value = [&](int16_t offset, int16_t length, Location text, Location rounding) {
    const int16_t start = checkedAdd(position, offset, loc::kEntryHourPlace);
    return roundToInt16(parseLeadingNumber(Text(substringView(field, start, length, text))),
                        rounding);
  };
  console.moveCursor(2, 1, loc::kProgressCursor);
  checkedIncrement(tally.callsSeen, loc::kCallsSeen);
  console.showText("Processing Call #");
  console.showNumber(tally.callsSeen);
  console.showText(" ");
  CallEntry entry;
  entry.hour = value(kHourOffset, 2, loc::kEntryHourText, loc::kEntryHour);
  entry.minute = value(kMinuteOffset, 2, loc::kEntryMinuteText, loc::kEntryMinute);
  entry.node = value(kNodeOffset, 1, loc::kEntryNodeText, loc::kEntryNode);
  entry.baud = value(kBaudOffset, 4, loc::kEntryBaudText, loc::kEntryBaud);
  countCall(tally, entry);
  console.showText("Call at :");
  console.showNumber(entry.hour);
  console.showText(":");
  console.showNumber(entry.minute);
  console.showText(" at ");
  console.showNumber(entry.baud);
  console.showText(" baud on Node");
  console.showNumber(entry.node);
  console.showLineEnd();
}

// Asks for a break at the `breakAt`-th break test (0: never).
class BreakAtTest : public ScreenBackend {
 public:
  explicit BreakAtTest(int breakAt) : breakAt_(breakAt) {}
  bool takeBreakRequest() override { return ++tests_ == breakAt_; }

 private:
  int breakAt_;
  int tests_ = 0;
};

struct EntryOutcome {
  std::vector<std::string> rows;
  CursorPosition cursor;
  std::vector<int16_t> counts;
  ErrorSeen error;
  bool ended = false;  // by a break
  friend bool operator==(const EntryOutcome&, const EntryOutcome&) = default;
};

void PrintTo(const EntryOutcome& o, std::ostream* os) {
  *os << (o.ended ? "ended by a break" : "not ended") << ", " << o.error << ", row 2 [" << o.rows[1]
      << "]";
}

EntryOutcome recordOnce(std::string_view field, int breakAt, bool pieceByPiece,
                        int16_t callsSeen = 0) {
  BreakAtTest screen(breakAt);
  Console console(screen, 80, CursorPosition{1, 1});
  console.writeCharacters(std::string(160, '#'));  // rows 1 and 2 hold text already
  CallTally tally;
  tally.callsSeen = callsSeen;
  tally.nodeCalls.create(9, loc::kCreateNodeTable);
  EntryOutcome out;
  try {
    out.error = errorOf([&] {
      const auto position = static_cast<int16_t>(field.find(kCallMarker) + 1);
      if (pieceByPiece) {
        recordCallEntryPieceByPiece(field, position, tally, console);
      } else {
        recordCallEntry(field, position, tally, console);
      }
    });
  } catch (const ProgramBreak&) {
    out.ended = true;
  }
  for (int16_t row = 1; row <= 3; ++row) out.rows.emplace_back(console.rowText(row));
  out.cursor = console.cursor();
  for (const Int16Table* table : {&tally.slotCalls, &tally.nodeCalls, &tally.baudCalls}) {
    for (int32_t i = 0; i < table->size(); ++i) out.counts.push_back(table->at(i));
  }
  out.counts.push_back(tally.callsSeen);
  return out;
}

// The values read in place and the progress line written in two batches give what the rules
// give piece by piece, for a break before any of the eleven texts and numbers, and for entries
// whose values are short, odd, cut by the field's end or out of range.
TEST(RecordCallEntryTest, SameAsPieceByPieceForEveryBreakPosition) {
  std::string upToNode = "called at 08:00 from Springfield IL";
  upToNode.resize(42, ' ');
  const std::vector<std::string> fields = {
      entryLine("14:05"),
      entryLine(" 9:5x", "x", "Locl"),
      entryLine("-9:-1", "0", "-999"),
      entryLine("23:59", "9", "9600"),
      entryLine("2.5:3.5", "1", "1E3 "),
      entryLine("&H:&17", "+", "&HFF"),
      entryLine("08:00", "1", "9E99"),  // error 6 after the first pieces
      upToNode + "5 at 24",
      upToNode,
      "called at",
  };
  for (const std::string& field : fields) {
    for (int breakAt = 0; breakAt <= 12; ++breakAt) {
      SCOPED_TRACE("field [" + field + "], break at test " + std::to_string(breakAt));
      const EntryOutcome batched = recordOnce(field, breakAt, false);
      EXPECT_EQ(batched, recordOnce(field, breakAt, true));
      if (breakAt >= 1 && breakAt <= 3) {
        EXPECT_TRUE(batched.ended);  // pieces 1 to 3 come first, whatever the values
      }
    }
  }
  // The 32,768th entry: error 6 before anything is written.
  EXPECT_EQ(recordOnce(fields[0], 0, false, 32767), recordOnce(fields[0], 0, true, 32767));
  EXPECT_EQ(recordOnce(fields[0], 0, false, 32767).error,
            (ErrorSeen{errc::kOverflow, loc::kCallsSeen}));
}

// Entries whose nine value characters are all digits in a field that reaches the speed's last
// place are read at once, and so are those whose speed has fewer digits up to a character that
// ends the number; every other entry value by value. Each character in and around the
// values of a digit entry is changed in turn (to a digit at the edges, a blank, a sign, a point,
// a letter, a control or a high byte), and the field is cut at every place from the speed's
// first character on: both ways of reading must give what the rules give.
TEST(RecordCallEntryTest, DigitEntriesAndTheirNearMissesGiveWhatTheRulesGive) {
  const std::string base = entryLine("09:41", "2", "2400", "Zed ");
  const std::size_t marker = base.find(kCallMarker);
  // The value places, and the places around them, which neither way reads.
  const std::size_t places[] = {9, 10, 11, 12, 13, 14, 15, 41, 42, 43, 46, 47, 48, 49, 50, 51};
  std::vector<std::string> fields = {
      entryLine("00:00", "0", "0000"),
      entryLine("99:99", "9", "9999"),
      entryLine("23:59", "1", "0300"),
      entryLine("24:30", "9", "9600", ""),
      entryLine("12:34", "5", "4800", std::string(200, 'x')),
  };
  // Speeds of fewer digits, and texts the number rules read on or read otherwise.
  for (const char* speed : {"300 ", "Loca", "30 0", "3.00", "30e1", "3d00", "9E9 ", " 300", "\t300",
                            "-300", "+300", "&H1F", "&O17", ".300", "e300", "0:30", "1,00"}) {
    fields.push_back(entryLine("08:00", "1", speed));
  }
  for (const std::size_t place : places) {
    for (const char c : {'0', '9', '/', ':', ' ', '-', '+', '.', 'E', 'D', 'e', 'd', 'L', '&', '\t',
                         '\n', '\r', '\0', '\xff'}) {
      std::string field = base;
      field[marker + place] = c;
      fields.push_back(field);
    }
  }
  for (const std::string& field : fields) {
    SCOPED_TRACE("field [" + field + "]");
    EXPECT_EQ(recordOnce(field, 0, false), recordOnce(field, 0, true));
  }
  // Cut as views of the whole line: the speed's digits still follow in memory behind the end.
  for (std::size_t end = marker + 47; end <= base.size(); ++end) {
    const std::string_view field = std::string_view(base).substr(0, end);
    SCOPED_TRACE("field [" + std::string(field) + "]");
    EXPECT_EQ(recordOnce(field, 0, false), recordOnce(field, 0, true));
  }
}

}  // namespace
}  // namespace callstats
