// forEachTextField, which passes plain fields in bulk, and the per-field reader (readTextField,
// then atEnd, to the end), against the field rules written out byte by byte: the reader gives
// every field, the walk the same markers in the same fields, and a read fails with the same
// error at the same place. Random logs of the shapes the bulk pass has to stop at or may pass,
// and quoted fields placed at every edge of its chunks, for many read-ahead block sizes and read
// sizes, on every vector path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_file_system.h"
#include "support/field_rules.h"
#include "support/vector_paths.h"
#include "textio/bytes/vector_path.h"
#include "textio/core/locations.h"
#include "textio/files/file_table.h"

namespace callstats {
namespace {

using testing::FakeFileSystem;

constexpr int16_t kFile = 1;
const Text kName = "CALLERS.LOG";
constexpr std::string_view kMarker = "called at";

// What a scan gives: each marker as the field that holds it and its offset there, and how the
// scan ended.
struct Outcome {
  std::vector<std::pair<std::string, std::size_t>> markers;
  std::vector<std::string> fields;  // the fields the visitor was handed (walk) or all (reader)
  int code = 0;
  Location location = 0;
  bool operator==(const Outcome&) const = default;
};

void addMarkers(std::string_view field, Outcome& out) {
  for (std::size_t at = field.find(kMarker); at != std::string_view::npos;
       at = field.find(kMarker, at + 1)) {
    out.markers.emplace_back(std::string(field), at);
  }
}

// The field rules, one byte at a time, over the readable data.
Outcome readByTheRules(std::string_view log) {
  testing::FieldRules rules(log.substr(0, log.find('\x1a')));
  Outcome out;
  std::string field;
  while (rules.more()) {
    if (!rules.read(field)) {
      out.code = errc::kInputPastEnd;
      out.location = loc::kLogRead;
      break;
    }
    out.fields.push_back(field);
    addMarkers(field, out);
  }
  return out;
}

// One field per read, the end asked before each.
Outcome readFieldByField(FileTable& files) {
  Outcome out;
  try {
    while (!files.atEnd(kFile, loc::kLogAtEnd)) {
      const Text field = files.readTextField(kFile, loc::kLogRead);
      out.fields.push_back(field);
      addMarkers(field, out);
    }
  } catch (const RunTimeError& error) {
    out.code = error.code();
    out.location = error.location();
  }
  return out;
}

// A visitor as the scanner's: it gives back the end of the next marker in the buffered bytes
// behind the field, so that the fields before it are passed.
const char* visit(void* context, std::string_view field, const FileTable::BufferedInput& before) {
  Outcome& out = *static_cast<Outcome*>(context);
  out.fields.emplace_back(field);
  addMarkers(field, out);
  if (!FileTable::fieldWithin(field, before)) return nullptr;
  const std::size_t from =
      static_cast<std::size_t>(field.data() + field.size() - before.bytes.data());
  const std::size_t next = before.bytes.find(kMarker, from);
  if (next == std::string_view::npos) return before.bytes.data() + before.bytes.size();
  return before.bytes.data() + next + kMarker.size() - 1;
}

Outcome walk(FileTable& files) {
  Outcome out;
  try {
    files.forEachTextField(kFile, loc::kLogAtEnd, loc::kLogRead, visit, &out);
  } catch (const RunTimeError& error) {
    out.code = error.code();
    out.location = error.location();
  }
  return out;
}

// A visitor of forEachWatchedPlace: each place as the field that holds it and its offset there.
void visitPlace(void* context, std::string_view field, std::size_t offset) {
  static_cast<Outcome*>(context)->markers.emplace_back(std::string(field), offset);
}

Outcome walkPlaces(FileTable& files) {
  Outcome out;
  try {
    files.forEachWatchedPlace(kFile, loc::kLogAtEnd, loc::kLogRead, visitPlace, &out);
  } catch (const RunTimeError& error) {
    out.code = error.code();
    out.location = error.location();
  }
  return out;
}

// True when `part` is `whole` with some elements left out.
bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t i = 0;
  for (const std::string& field : whole) {
    if (i < part.size() && part[i] == field) ++i;
  }
  return i == part.size();
}

// Random logs: lines of words, commas, markers with entry text behind them, quoted fields
// (after blanks, across lines, unclosed, several in a row), quotes inside fields, runs of 254 to
// 256 bytes and more (one cut right before blanks and a quote), CR LF, lone CR and lone LF line
// ends, empty lines, tabs, and now and then a byte 26 or a last line without a line end. One piece
// in `markerRarity` is a marker: a rare one leaves long plain stretches between markers. Most
// fields carry a number of their own, so that a field the visitor gets is found in the
// reader's fields at its place. Without `strayQuotes` every double quote opens or closes a quoted
// field (none is left open, none stands inside a field), so that the bulk pass passes chunks of
// quoted fields too, not only stops at them.
std::string randomLog(std::mt19937& random, std::size_t size, int markerRarity,
                      bool strayQuotes = true) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* lineEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r", "\r\r\n", "\n\n"};
  std::string log;
  int tag = 0;
  while (log.size() < size) {
    if (pick(markerRarity) == 0) {
      log += pick(2) ? "called at"
                     : "Ann Smith called at 14:05 on 03-12-91 (Mon)    Node 1 at 2400 baud";
      continue;
    }
    // Without stray quotes, quoted fields in a row come twice as often.
    const int piece = !strayQuotes && pick(11) == 0 ? 6 : pick(11);
    // Without stray quotes a quoted field opens behind a delimiter.
    if (!strayQuotes && (piece == 0 || piece == 6) && !log.empty() && log.back() != ',' &&
        log.back() != '\r' && log.back() != '\n') {
      log += ',';
    }
    switch (piece) {
      case 0:  // a quoted field, often holding a delimiter, often followed by a marker
        log += std::string(pick(3), ' ') + "\"" +
               std::string(strayQuotes && pick(4) == 0 ? 250 + pick(8) : pick(20), 'q') +
               (pick(2) == 0 ? "\r\nqq" : ", q") + (strayQuotes && pick(8) == 0 ? "" : "\"") +
               (pick(2) ? " called at 10:15" : "");
        break;
      case 1:  // a long run, cut at 255 bytes; behind the cut a quoted field now and then
        log += std::string(pick(3) == 0 ? 250 + pick(20) : 254 + pick(3), 'L');
        if (strayQuotes && pick(3) == 0) {
          log += std::string(pick(3), ' ') + "\"c,u\r\nt\" called at 09:30";
        }
        break;
      case 2:
        log += strayQuotes ? "x\"y \"z" : "x y z";
        break;
      case 3:
        log += std::string(1 + pick(4), ',');
        break;
      case 4:
        log += std::string(1 + pick(6), ' ');
        break;
      case 5:
        log += "\t";
        break;
      case 6:  // quoted fields in a row, each opening right behind the last one's closing quote
               // or behind blanks and tabs there, so that a closing quote falls on every place
               // of the pass's chunks
        log += std::string(pick(2), ' ');
        for (int fields = 1 + pick(4); fields > 0; --fields) {
          const char* between[] = {"", "", " ", "\t", " \t "};
          log.append("\"").append(pick(40), 'q').append(pick(2) == 0 ? "\r\nq" : ",q");
          log.append("\"").append(between[pick(5)]);
        }
        break;
      default:
        log += 'm';
        log += std::to_string(++tag);
        log += std::string_view(" message text").substr(0, pick(14));
        break;
    }
    if (pick(3) == 0) log += lineEnds[pick(9)];
  }
  log += lineEnds[pick(9)];
  if (pick(10) == 0) log.insert(random() % log.size(), 1, '\x1a');
  if (pick(10) == 0) log += "last line without a line end";
  return log;
}

class FieldWalkTest : public testing::OnVectorPath {
 protected:
  Outcome run(const std::string& log, std::size_t blockSize, std::size_t readChunk,
              bool fieldByField) {
    FakeFileSystem fs;
    fs.files[kName] = log;
    fs.readChunk = readChunk;
    FileTable files(fs);
    files.setReadBlockSize(blockSize);
    files.openInput(kFile, kName, loc::kLogOpen);
    return fieldByField ? readFieldByField(files) : walk(files);
  }

  // The walk from place to place of the marker over `log`, watched since the open.
  Outcome runPlaces(const std::string& log, std::size_t blockSize, std::size_t readChunk) {
    FakeFileSystem fs;
    fs.files[kName] = log;
    fs.readChunk = readChunk;
    FileTable files(fs);
    files.setReadBlockSize(blockSize);
    files.openInput(kFile, kName, loc::kLogOpen, FileNaming::kDos, kMarker);
    return walkPlaces(files);
  }

  void expectSameAsReader(const std::string& log, std::size_t blockSize, std::size_t readChunk) {
    const Outcome rules = readByTheRules(log);
    const Outcome read = run(log, blockSize, readChunk, true);
    const Outcome walked = run(log, blockSize, readChunk, false);
    const std::string where =
        "block " + std::to_string(blockSize) + ", read size " + std::to_string(readChunk);
    ASSERT_EQ(read, rules) << where << ", log " << ::testing::PrintToString(log);
    ASSERT_EQ(walked.markers, rules.markers) << where << ", log " << ::testing::PrintToString(log);
    ASSERT_EQ(walked.code, rules.code) << where;
    ASSERT_EQ(walked.location, rules.location) << where;
    ASSERT_TRUE(isSubsequence(walked.fields, rules.fields)) << where;
  }

  // The walk from place to place of the marker, watched since the open: the places the rules
  // give, and the same error at the same place.
  void expectPlacesAsTheRules(const std::string& log, std::size_t blockSize,
                              std::size_t readChunk) {
    const Outcome walked = runPlaces(log, blockSize, readChunk);
    const Outcome rules = readByTheRules(log);
    const std::string where =
        "block " + std::to_string(blockSize) + ", read size " + std::to_string(readChunk);
    ASSERT_EQ(walked.markers, rules.markers) << where << ", log " << ::testing::PrintToString(log);
    ASSERT_EQ(walked.code, rules.code) << where;
    ASSERT_EQ(walked.location, rules.location) << where;
  }
};

TEST_P(FieldWalkTest, RandomLogsGiveWhatTheRulesGive) {
  std::mt19937 random(1991);
  const std::size_t blockSizes[] = {1,   2,   3,   5,   9,   17,  63,  64,  65,   127,
                                    128, 129, 200, 255, 256, 257, 383, 512, 1000, kReadBlockSize};
  for (int round = 0; round < 80; ++round) {
    const std::string log =
        randomLog(random, 200 + random() % 1400, round % 2 == 0 ? 6 : 100, round % 4 < 2);
    for (std::size_t blockSize : blockSizes) {
      expectSameAsReader(log, blockSize, static_cast<std::size_t>(-1));
    }
    expectSameAsReader(log, kReadBlockSize, 7);
    expectSameAsReader(log, 300, 1 + random() % 100);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// One log, every block size up to a few chunks of the pass: a block edge falls on every byte,
// also inside every line end and right behind every marker.
TEST_P(FieldWalkTest, EveryBlockEdge) {
  std::mt19937 random(26);
  for (const bool strayQuotes : {true, false}) {
    const std::string log = randomLog(random, 900, 40, strayQuotes);
    for (std::size_t blockSize = 1; blockSize <= 300; ++blockSize) {
      expectSameAsReader(log, blockSize, static_cast<std::size_t>(-1));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A log of the benchmark's kind (long stretches of plain lines between entries) in a 64 KiB
// block: the pass covers thousands of bytes at once.
TEST_P(FieldWalkTest, LongPlainStretches) {
  std::string log;
  for (int line = 0; line < 3000; ++line) {
    if (line % 97 == 0)
      log += "Bob Kowalski called at 09:41 on 03-12-91 (Mon)    Node 2 at 1200 baud";
    else if (line % 13 == 0)
      log += "   Left message #12 to ALL: \"help disk\"";
    else if (line % 31 == 0)
      log += "  \"quoted, field\" then text";
    else if (line % 37 == 0)
      log += " \"quoted, behind one blank\" called at 11:11";
    else if (line % 41 == 0)
      log += "\"quoted\", then text";
    else if (line % 43 == 0)
      log += "  \"quoted, behind two blanks\" called at 12:12";
    else if (line % 47 == 0)
      log += "x,  \"quoted, behind a comma\" called at 13:13";
    else if (line % 53 == 0)
      log += std::string(255 + line % 3, 'L') + " \"c,u\" called at 14:14";
    else if (line % 59 == 0)
      log += std::string(255, 'L') + "\",u\" called at 15:15";
    else
      log += "   > the modem board, file message sysop upload";
    log += line % 50 == 0 ? "\n" : "\r\n";
  }
  for (std::size_t blockSize : {std::size_t{4093}, std::size_t{kReadBlockSize}}) {
    expectSameAsReader(log, blockSize, static_cast<std::size_t>(-1));
  }
}

// A line end whose carriage return is the block's last byte: the pass stops before that line,
// and the line feed in the next block is taken with it, not read as an empty field.
TEST_P(FieldWalkTest, LineEndAcrossTheBlockEdgeStaysWhole) {
  const std::string log = "aaa\r\nbbb\r\nccc called at\r\n";
  const Outcome walked = run(log, 9, static_cast<std::size_t>(-1), false);
  EXPECT_EQ(walked.fields, (std::vector<std::string>{"aaa", "bbb", "ccc called at"}));
  EXPECT_EQ(walked.code, 0);
}

// A quoted field whose closing quote (and the blanks and tabs behind it) falls on every place of
// the pass's chunks and next to every block edge, with a field behind it that opens with a
// double quote or holds a delimiter, and the data ending right behind it or a quote as its last
// byte.
TEST_P(FieldWalkTest, QuotedFieldsNextToEachOtherAtChunkAndBlockEdges) {
  const char* behind[] = {"\"\n\"",       "\"\"",   " \"a,b\"\r\n", "\t\"a\r\nb\"\r\n",
                          " \t \"\"x,\n", "\"\"\"", ",\"a,\"\r\n",  "x,y\r\n"};
  const char* ends[] = {"", "\"", "\r\nz called at\r\n"};
  const std::size_t blockSizes[] = {1,   2,   3,   61,  62,
                                    63,  64,  65,  66,  67,
                                    68,  69,  70,  71,  72,
                                    125, 126, 127, 128, 129,
                                    130, 131, 132, 512, kReadBlockSize};
  for (const char* next : behind) {
    for (const char* end : ends) {
      for (std::size_t pad = 0; pad < 140; pad += pad < 70 ? 1 : 7) {
        std::string log = ",";
        log.append(pad, 'a').append("\n\"q\"").append(next).append(end);
        for (std::size_t blockSize : blockSizes) {
          expectSameAsReader(log, blockSize, static_cast<std::size_t>(-1));
        }
        expectSameAsReader(log, kReadBlockSize, 1 + pad % 7);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Logs the fuzz target found, each with the block and read sizes that showed the fault.
TEST_P(FieldWalkTest, FoundByFuzzing) {
  struct Case {
    std::string log;
    std::size_t blockSize, readChunk;
  };
  const Case cases[] = {
      {std::string("\x2c\x10\x00\x09\x00\x61\x61\x61\xff\xff\xff\x28\x00\x00\x00\x00\x00\x00\x00"
                   "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                   "\x00\x20\x00\xfe\x00\x10\x01\x00\x00\x00\x00\x00\x20\x20\x20\x20\x00\xfe\x00"
                   "\x10\x0a\x0d\x0a\x0d\x0a\x22\x22\x22\x0a\x22",
                   68),
       512, 255},
      // Smaller: the closing quote of "" is the last byte of the pass's first chunk, and the
      // double quote behind it opens the last field, which the data ends right behind.
      {std::string(",") + std::string(61, 'a') + "\n\"\"\"\n\"", 512, static_cast<std::size_t>(-1)},
  };
  for (const Case& c : cases) expectSameAsReader(c.log, c.blockSize, c.readChunk);
}

// The walk from place to place: random logs, many block and read sizes, and a block edge on
// every byte of two of them.
TEST_P(FieldWalkTest, WatchedPlacesAreTheMarkersOfTheFields) {
  std::mt19937 random(1984);
  const std::size_t blockSizes[] = {1,   2,   3,   5,   9,   10,  17,  63,  64,   65,
                                    127, 128, 129, 200, 255, 256, 257, 512, 1000, kReadBlockSize};
  for (int round = 0; round < 60; ++round) {
    const std::string log =
        randomLog(random, 200 + random() % 1400, round % 2 == 0 ? 4 : 60, round % 4 < 2);
    for (std::size_t blockSize : blockSizes) {
      expectPlacesAsTheRules(log, blockSize, static_cast<std::size_t>(-1));
    }
    expectPlacesAsTheRules(log, 300, 1 + random() % 100);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (const bool strayQuotes : {true, false}) {
    const std::string log = randomLog(random, 700, 5, strayQuotes);
    for (std::size_t blockSize = 1; blockSize <= 300; ++blockSize) {
      expectPlacesAsTheRules(log, blockSize, static_cast<std::size_t>(-1));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Markers where the walk could take a place for one of a field that is none: across a field's
// 255-character end and right behind it, in quoted fields across a line end, side by side, cut
// by byte 26, and in a last field without a line end; a block edge on every byte of each.
TEST_P(FieldWalkTest, MarkerPlacesAtEveryBlockEdge) {
  const std::string shapes[] = {
      std::string(250, 'x') + "called at 11:11\r\n",
      std::string(255, 'y') + "called at 12:12\r\n",
      std::string(254, 'y') + " \"called at\" called at\r\n",
      "\"quoted called at\r\n still\" called at 01:02\r\n",
      "\"unclosed called at" + std::string(250, 'q') + "called at\r\n",
      "called atcalled at, called at,called at\n\r",
      "a,  called at,\tcalled at\r\r\n",
      "called\x1a at\r\n",
      "x\r\ncalled at",
  };
  for (const std::string& shape : shapes) {
    const std::string log = "head\r\n" + shape;
    for (std::size_t blockSize = 1; blockSize <= log.size() + 1; ++blockSize) {
      expectPlacesAsTheRules(log, blockSize, static_cast<std::size_t>(-1));
      if (::testing::Test::HasFatalFailure()) return;
    }
    expectPlacesAsTheRules(log, kReadBlockSize, 3);
  }
}

// More markers per block than the block's list holds: the places behind the list are found by
// a search, among quoted fields, fields the 255 characters cut and short reads.
TEST_P(FieldWalkTest, PlacesBehindAFullList) {
  std::mt19937 random(1024);
  for (const bool strayQuotes : {true, false}) {
    // A marker put in every 32 bytes or so of a random log, wherever it falls.
    std::string log;
    for (const char c : randomLog(random, 3 * kReadBlockSize, 3, strayQuotes)) {
      log += c;
      if (random() % 32 == 0) log += kMarker;
    }
    ASSERT_GT(readByTheRules(log).markers.size(), 4 * kWatchedMatches);
    for (std::size_t readChunk : {std::size_t{4096}, std::size_t{70001}}) {
      expectPlacesAsTheRules(log, kReadBlockSize, readChunk);
    }
    expectPlacesAsTheRules(log, kReadBlockSize, static_cast<std::size_t>(-1));
  }
}

// The bulk pass of the path in use, counted: each call may look at the bytes from its start to
// its limit, so their sum bounds what the pass walks in a scan.
struct CountedPass {
  static inline const bytes::VectorKernels* real = nullptr;
  static inline std::size_t calls = 0;
  static inline std::size_t spanned = 0;
  static std::size_t pass(const char* block, std::size_t start, std::size_t limit) {
    ++calls;
    spanned += limit + 1 - start;
    return real->passFields(block, start, limit);
  }
};

std::string repeatedTo(std::size_t size, std::string_view piece) {
  std::string log;
  while (log.size() < size) log += piece;
  return log;
}

std::string randomOf(std::size_t size, std::string_view bytes, uint32_t seed) {
  std::mt19937 random(seed);
  std::string log(size, ' ');
  for (char& c : log) c = bytes[random() % bytes.size()];
  return log;
}

// Logs of runs of each delimiter and of blanks, tabs, quotes and fields cut at 255 bytes, and of
// their mixtures, over several read-ahead blocks: the pass is called a few times per block (and
// per marker), and the bytes its calls may look at stay within a few times the log's, where a
// pass that gives back a place far before its limit is called once per field of the run.
TEST_P(FieldWalkTest, PassCallsStayInProportionToTheLog) {
  constexpr std::size_t kSize = 4 * kReadBlockSize + 1001;
  const std::string line = "Ann Smith called at 14:05 on 03-12-91 (Mon)    Node 1 at 2400 baud\r\n";
  struct Shape {
    const char* name;
    std::string log;
  };
  const Shape shapes[] = {
      {"commas", repeatedTo(kSize, ",")},
      {"carriage returns", repeatedTo(kSize, "\r")},
      {"line feeds", repeatedTo(kSize, "\n")},
      {"CR LF", repeatedTo(kSize, "\r\n")},
      {"LF CR", repeatedTo(kSize, "\n\r")},
      {"CR CR LF", repeatedTo(kSize, "\r\r\n")},
      {"LF LF CR", repeatedTo(kSize, "\n\n\r")},
      {"blanks", repeatedTo(kSize, " ")},
      {"tabs", repeatedTo(kSize, "\t")},
      {"quotes", repeatedTo(kSize, "\"")},
      {"blank and comma", repeatedTo(kSize, " ,")},
      {"quote and comma", repeatedTo(kSize, "\",")},
      {"comma, blank, quote", repeatedTo(kSize, ", \"")},
      {"quoted fields", repeatedTo(kSize, "\"a,b\",")},
      {"quoted fields in a row", repeatedTo(kSize, "\"a\" ")},
      {"fields cut at 255 bytes", repeatedTo(kSize, std::string(300, 'x') + ",")},
      {"marker fragments", repeatedTo(kSize, "called a,")},
      {"markers in runs of commas", repeatedTo(kSize, "called at" + std::string(500, ','))},
      {"a carriage return and the line feeds behind it",
       repeatedTo(kSize, "x\r" + std::string(70000, '\n'))},
      {"a quoted field, a carriage return and line feeds",
       repeatedTo(kSize, "x, \"c,d\" e\r" + std::string(70000, '\n'))},
      {"delimiters at random", randomOf(kSize, ",\r\n", 1)},
      {"delimiters, blanks, tabs and quotes at random", randomOf(kSize, ",\r\n \t\"", 2)},
      {"lines between runs of commas", repeatedTo(kSize, line + std::string(3000, ','))},
  };
  const bytes::VectorKernels* real = &bytes::activeKernels();
  CountedPass::real = real;
  const bytes::VectorKernels counted{real->findText, real->textFieldEnd, real->numericFieldEnd,
                                     CountedPass::pass, real->scanBlock};
  for (const Shape& shape : shapes) {
    CountedPass::calls = 0;
    CountedPass::spanned = 0;
    bytes::detail::activeKernels = &counted;
    const Outcome walked = run(shape.log, kReadBlockSize, static_cast<std::size_t>(-1), false);
    bytes::detail::activeKernels = real;
    const std::size_t markers = walked.markers.size();
    EXPECT_LE(CountedPass::spanned, 3 * shape.log.size()) << shape.name;
    EXPECT_LE(CountedPass::calls, 8 * (5 + markers)) << shape.name;
    EXPECT_EQ(walked.markers, readByTheRules(shape.log).markers) << shape.name;

    // The same bounds for the walk from marker to marker that the scan of a caller log takes.
    CountedPass::calls = 0;
    CountedPass::spanned = 0;
    bytes::detail::activeKernels = &counted;
    const Outcome placed = runPlaces(shape.log, kReadBlockSize, static_cast<std::size_t>(-1));
    bytes::detail::activeKernels = real;
    EXPECT_LE(CountedPass::spanned, 3 * shape.log.size()) << shape.name << " (places)";
    EXPECT_LE(CountedPass::calls, 8 * (5 + markers)) << shape.name << " (places)";
    EXPECT_EQ(placed.markers, walked.markers) << shape.name << " (places)";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldWalkTest, ::testing::ValuesIn(testing::kEveryVectorPath),
                         testing::vectorPathName);

}  // namespace
}  // namespace callstats
