// The file layer over the in-memory file system: field rules, writing, errors, devices.
#include "textio/files/file_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/refused_allocations.h"
#include "support/scratch_dir.h"
#include "textio/console/console.h"
#include "textio/core/locations.h"
#include "textio/files/run_memory.h"

namespace callstats {
namespace {

using namespace std::string_literals;
using testing::errorOf;
using testing::ErrorSeen;
using testing::FakeFileSystem;

constexpr int16_t kFile = 1;
const Text kName = "CALLERS.LOG";

class FileTableTest : public ::testing::Test {
 protected:
  // Opens `bytes` as file number 1 for input.
  void openInput(const std::string& bytes) {
    fs.files[kName] = bytes;
    files.openInput(kFile, kName, loc::kLogOpen);
  }

  // Reads as the log scan does: a text field, then the end test, until the end. Gives the fields
  // read and whether a read failed with error 62 (at the read's location) instead.
  struct Scan {
    std::vector<std::string> fields;
    bool pastEnd = false;
  };
  Scan scan() {
    Scan result;
    while (!files.atEnd(kFile, loc::kLogAtEnd)) {
      const ErrorSeen seen =
          errorOf([&] { result.fields.push_back(files.readTextField(kFile, loc::kLogRead)); });
      if (seen == ErrorSeen{errc::kInputPastEnd, loc::kLogRead}) {
        result.pastEnd = true;
        EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd)) << "the end stays the end after 62";
        break;
      }
      EXPECT_EQ(seen, ErrorSeen{});
      if (seen.code != 0) break;
    }
    return result;
  }

  // The file's bytes as the output file holds them.
  const std::string& written(const Text& name = "SYSOP.RPT") { return fs.files[name]; }

  FakeFileSystem fs;
  std::string screen;
  FileTable files{fs, [this](std::string_view bytes) { screen.append(bytes); }};
};

// ---- Text fields ----

struct FieldCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> fields;
  bool pastEnd;  // the last read fails with 62
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

const std::string k255(255, 'a');
const std::string k26(1, '\x1a');  // the byte that ends the readable data

const FieldCase kFieldCases[] = {
    {"CRLF lines", "abc\r\ndef\r\n", {"abc", "def"}, false},
    {"LF lines", "abc\nde f\n", {"abc", "de f"}, false},
    {"last line ends with CR alone", "abc\r\ndef\r", {"abc", "def"}, false},
    {"byte 26 after the last line end", "abc\r\n" + k26 + "def\r\n", {"abc"}, false},
    {"no line end after the last line", "abc\r\ndef", {"abc"}, true},
    {"byte 26 right after the last line", "abc\r\ndef" + k26 + "\r\n", {"abc"}, true},
    {"byte 26 in the middle of a line", "abc\r\nde" + k26 + "f\r\nghi\r\n", {"abc"}, true},
    {"trailing empty line", "abc\r\n\r\n", {"abc", ""}, false},
    {"trailing empty line, LF", "abc\n\n", {"abc"}, false},
    {"blanks after the last line end", "abc\r\n   ", {"abc"}, true},
    {"empty file", "", {}, false},
    {"byte 26 first", k26 + "abc\r\n", {}, false},
    {"comma splits, blanks behind it go", "abc, def\r\n", {"abc", "def"}, false},
    {"blanks at the start go, at the end stay", "  abc  \r\n", {"abc  "}, false},
    {"empty fields between commas", "a,,b,\r\n", {"a", "", "b", ""}, false},
    {"tabs are kept", "\tabc\t\r\n", {"\tabc\t"}, false},
    {"quote not first is ordinary", "a\"b,c\"\r\n", {"a\"b", "c\""}, false},
    {"quoted field keeps commas and blanks", " \"a, b \"\r\nx\r\n", {"a, b ", "x"}, false},
    {"quoted field across lines", "\"ab\r\ncd\"\r\nx\r\n", {"ab\r\ncd", "x"}, false},
    {"quote, blanks and tabs, comma", "\"ab\" \t ,cd\r\n", {"ab", "cd"}, false},
    {"quote then another character", "\"ab\"cd\r\n", {"ab", "cd"}, false},
    {"quote without its closing quote", "\"abc\r\n", {}, true},
    {"lone quote at the end", "abc\r\n\"", {"abc"}, true},
    {"run of empty LF lines goes with the line end", "a\n\n\nb\n", {"a", "b"}, false},
    {"LF then CR", "a\n\rb\n", {"a", "b"}, false},
    {"CR then LFs", "a\r\n\n\nb\r\n", {"a", "b"}, false},
    {"two CRs give an empty field", "a\r\r\nb\r\n", {"a", "", "b"}, false},
    {"300 characters",
     k255 + "  " + std::string(43, 'b') + "\r\n",
     {k255, std::string(43, 'b')},
     false},
    {"255 characters leave the line end unread", k255 + "\r\n", {k255, ""}, false},
    {"255 characters at the end of the data", k255, {k255}, false},
    {"255 quoted characters leave the closing quote unread", "\"" + k255 + "\"\r\n", {k255}, true},
    {"every byte but the delimiters is data", "a\0\xff\x1b\r\n"s, {"a\0\xff\x1b"s}, false},
};

class TextFieldTest : public FileTableTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TextFieldTest, FieldsAndEnd) {
  const FieldCase& c = GetParam();
  // The whole file in one read, one byte per read, and three bytes per read: the rules do not
  // depend on where the operating system cuts the data.
  for (std::size_t chunk : {std::size_t(-1), std::size_t{1}, std::size_t{3}}) {
    fs.readChunk = chunk;
    files.closeFile(kFile);
    openInput(c.bytes);
    const Scan got = scan();
    EXPECT_EQ(got.fields, c.fields) << "read size " << chunk;
    EXPECT_EQ(got.pastEnd, c.pastEnd) << "read size " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, TextFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
                           }
                           return name;
                         });

TEST_F(FileTableTest, AtEndIsTrueRightAfterTheLastLine) {
  openInput("abc\r\ndef\r\n" + k26);
  EXPECT_FALSE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
  EXPECT_FALSE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "def");
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));  // asking moves nothing
  // Every further read fails, from either read operation.
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }),
            (ErrorSeen{errc::kInputPastEnd, loc::kLogRead}));
  EXPECT_EQ(errorOf([&] { files.readNumericField(kFile, loc::kConfigNodeCount); }),
            (ErrorSeen{errc::kInputPastEnd, loc::kConfigNodeCount}));
}

TEST_F(FileTableTest, EmptyFileFailsTheFirstRead) {
  openInput("");
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }),
            (ErrorSeen{errc::kInputPastEnd, loc::kLogRead}));
}

TEST_F(FileTableTest, ReusedFieldKeepsItsStorage) {
  openInput("first line\r\nsecond\r\n" + std::string(255, 'x') + "\r\nlast\r\n");
  Text field;
  field.reserve(kMaxFieldLength);
  const char* storage = field.data();
  std::vector<std::string> seen;
  while (!files.atEnd(kFile, loc::kLogAtEnd)) {
    files.readTextField(kFile, field, loc::kLogRead);
    seen.push_back(field);
    EXPECT_EQ(field.data(), storage) << "the field was made afresh";
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"first line", "second", std::string(255, 'x'), "", "last"}));
}

TEST_F(FileTableTest, NoMemoryForTheFileNameIsError14) {
  const Text name(200, 'n');
  fs.files[std::string(200, 'N')] = "line\r\n";
  for (bool forOutput : {false, true}) {
    ErrorSeen seen;
    {
      testing::RefusedAllocations refused(150);  // the name in capitals cannot be made
      seen = errorOf([&] {
        forOutput ? files.openOutput(kFile, name, loc::kSysopOpen)
                  : files.openInput(kFile, name, loc::kLogOpen);
      });
    }
    EXPECT_EQ(seen.code, errc::kOutOfStringSpace) << forOutput;
    // Nothing stays open: the number can be opened again.
    files.openInput(kFile, name, loc::kLogOpen);
    EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "line");
    files.closeFile(kFile);
  }
}

TEST_F(FileTableTest, NoMemoryForTheFieldIsError14) {
  for (std::size_t chunk : {std::size_t(-1), std::size_t{50}}) {  // inside one block, or across
    fs.readChunk = chunk;
    files.closeFile(kFile);
    openInput(std::string(200, 'x') + "\r\n");
    Text field;  // its own storage is too small for the field
    ErrorSeen seen;
    {
      testing::RefusedAllocations refused(100);
      seen = errorOf([&] { files.readTextField(kFile, field, loc::kLogRead); });
    }
    EXPECT_EQ(seen, (ErrorSeen{errc::kOutOfStringSpace, loc::kLogRead})) << chunk;
  }
}

// ---- Numeric fields ----

TEST_F(FileTableTest, NumericFields) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Real> values;  // read one after the other; then atEnd must be true
  };
  const Case cases[] = {
      {"blank ends the field, the next read begins behind it", "12 34\r\n", {12, 34}},
      {"tab does not end it: line and line end consumed", "12\t34\r\n", {12}},
      {"empty line gives 0", "\r\n", {0}},
      {"letter gives 0", "x\r\n", {0}},
      {"comma consumed", "12,34\r\n", {12, 34}},
      {"blanks, then comma", "12  ,34\n", {12, 34}},
      {"the data's end ends the field", "  7", {7}},
      {"leading tab gives 0", "\t5\r\n", {0}},
      {"quote is ordinary", "\"5\"\r\n", {0}},
      {"radix and exponent forms", "&H1F 1E3\r\n-2.5\r\n", {31, 1000, -2.5L}},
      {"255 characters end the field", "7" + std::string(254, 'x') + "9\r\n", {7, 9}},
  };
  for (const Case& c : cases) {
    files.closeFile(kFile);
    openInput(c.bytes);
    for (Real expected : c.values) {
      EXPECT_EQ(files.readNumericField(kFile, loc::kConfigNodeCount), expected) << c.name;
    }
    EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd)) << c.name;
  }
}

TEST_F(FileTableTest, NumericFieldPastTheEnd) {
  for (const std::string& bytes : {std::string(), std::string("   "), k26 + "5\r\n"}) {
    files.closeFile(kFile);
    openInput(bytes);
    EXPECT_EQ(errorOf([&] { files.readNumericField(kFile, loc::kConfigNodeCount); }),
              (ErrorSeen{errc::kInputPastEnd, loc::kConfigNodeCount}));
  }
}

TEST_F(FileTableTest, ConfigurationOrderOfReads) {
  // The node count ends at its blank; the text behind it is the next setting.
  openInput("\"Owl, the BBS\"\r\nLOGS\\CALLERS.LOG\r\n2 BULLETIN.TXT\r\n");
  EXPECT_EQ(files.readTextField(kFile, loc::kConfigSystemName), "Owl, the BBS");
  EXPECT_EQ(files.readTextField(kFile, loc::kConfigCallerLog), "LOGS\\CALLERS.LOG");
  EXPECT_EQ(files.readNumericField(kFile, loc::kConfigNodeCount), 2);
  EXPECT_EQ(files.readTextField(kFile, loc::kConfigBulletin), "BULLETIN.TXT");
}

// ---- The read-ahead block ----

TEST_F(FileTableTest, ReadsWholeBlocksUpToTheSizeTakenAtOpen) {
  const std::string line = std::string(78, 'x') + "\r\n";
  std::string bytes;
  while (bytes.size() < 100000) bytes += line;
  openInput(bytes);
  // Bytes added after the open lie behind the readable data.
  fs.files[kName] += "added later\r\n";
  const Scan got = scan();
  EXPECT_FALSE(got.pastEnd);
  EXPECT_EQ(got.fields.size(), bytes.size() / line.size());
  EXPECT_EQ(fs.readRequests,
            (std::vector<std::size_t>{std::size_t{kReadBlockSize},
                                      bytes.size() - std::size_t{kReadBlockSize}}));
}

TEST_F(FileTableTest, SmallReadAheadBlocksGiveTheSameFields) {
  const std::string bytes = "first,\"quoted, still\"\r\n  second\r\nthird line\n";
  openInput(bytes);
  const Scan whole = scan();
  files.closeFile(kFile);
  for (std::size_t size : {1, 2, 3, 7}) {
    files.setReadBlockSize(size);
    fs.readRequests.clear();
    openInput(bytes);
    EXPECT_EQ(scan().fields, whole.fields) << "block of " << size;
    EXPECT_EQ(fs.readRequests.front(), size);
    files.closeFile(kFile);
  }
}

// A file of known size cut under the run (a log rotated by truncation) ends the run with error
// 57 at the location of the operation whose read found the end early, wherever the cut falls:
// at the open, inside a field, inside its delimiter step or behind a field.
TEST_F(FileTableTest, FileShorterThanAtOpenIsError57AtTheRead) {
  struct Case {
    const char* name;
    std::size_t cut;
    std::size_t chunk;
    std::vector<std::string> fields;  // read before the error
    ErrorSeen error;
  };
  const std::string bytes = "abc,def\r\nghi\r\n";
  const Case cases[] = {
      {"cut to nothing", 0, 64, {}, {errc::kDeviceIoError, loc::kLogOpen}},
      {"cut inside a field", 6, 2, {"abc"}, {errc::kDeviceIoError, loc::kLogRead}},
      {"cut inside a line end", 8, 4, {"abc"}, {errc::kDeviceIoError, loc::kLogRead}},
      {"cut behind a comma", 4, 4, {"abc"}, {errc::kDeviceIoError, loc::kLogAtEnd}},
      {"cut behind a line end", 9, 9, {"abc"}, {errc::kDeviceIoError, loc::kLogRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.closeFile(kFile);
    fs.readChunk = c.chunk;
    fs.cutAfterOpen[kName] = c.cut;
    fs.files[kName] = bytes;
    std::vector<std::string> fields;
    const ErrorSeen seen = errorOf([&] {
      files.openInput(kFile, kName, loc::kLogOpen);
      while (!files.atEnd(kFile, loc::kLogAtEnd)) {
        fields.push_back(files.readTextField(kFile, loc::kLogRead));
      }
    });
    EXPECT_EQ(seen, c.error);
    EXPECT_EQ(fields, c.fields);
  }
  files.closeFile(kFile);
  EXPECT_EQ(fs.openHandles(), 0u);
}

// Only the size taken at open is read: the data ends there although bytes were added later, and
// a file of unknown size ends where reading gives no more.
TEST_F(FileTableTest, FileLongerThanAtOpenEndsAtItsSizeAndADeviceWhereItStops) {
  fs.readChunk = 3;
  openInput("abc\r\n");
  fs.files[kName] += "def\r\n";
  EXPECT_EQ(scan().fields, std::vector<std::string>{"abc"});
  files.closeFile(kFile);

  fs.files["<keyboard>"] = "typed\r\nlast";
  files.openInput(kFile, "KYBD:", loc::kLogOpen);
  const Scan got = scan();
  EXPECT_EQ(got.fields, std::vector<std::string>{"typed"});
  EXPECT_TRUE(got.pastEnd);
}

// A close that fails loses what the system held back for an output file: its error at the
// caller's location. The number is closed all the same; an input file's close, the close
// without a location and the end steps' closeAll ignore a failure.
TEST_F(FileTableTest, FailedCloseOfAnOutputFileIsItsError) {
  for (int16_t code :
       {errc::kDeviceIoError, errc::kDiskFull, errc::kAccessRefused, errc::kInternalError}) {
    files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
    files.writeText(kFile, "kept", loc::kSysopNode1Label);
    fs.closeFaults = {OsStatus::failure(code)};
    EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }),
              (ErrorSeen{code, loc::kSysopClose}));
    EXPECT_EQ(fs.openHandles(), 0u);
    EXPECT_EQ(written(), "kept");
  }
  const OsStatus fault = OsStatus::failure(errc::kDeviceIoError);
  openInput("abc\r\n");
  fs.closeFaults = {fault};
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }), ErrorSeen{});
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  fs.closeFaults = {fault};
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile); }), ErrorSeen{});
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.openInput(2, kName, loc::kLogOpen);
  fs.closeFaults = {fault, fault};
  EXPECT_EQ(errorOf([&] { files.closeAll(); }), ErrorSeen{});
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }), ErrorSeen{});
}

// ---- Opening: names and errors ----

TEST_F(FileTableTest, NamesAreCutAndCapitalizedAndOtherwiseUnchanged) {
  fs.files["SYSOP.RPT"] = "x";
  files.openOutput(kFile, "sysop.rpt", loc::kSysopOpen);
  files.closeFile(kFile);
  files.openOutput(kFile, " mixed Name \xe4.txt ", loc::kSysopOpen);
  files.closeFile(kFile);
  files.openOutput(kFile, std::string(300, 'n'), loc::kSysopOpen);
  files.closeFile(kFile);
  EXPECT_EQ(fs.resolved, (std::vector<std::string>{"SYSOP.RPT", " MIXED NAME \xe4.TXT ",
                                                   std::string(255, 'N')}));
}

TEST_F(FileTableTest, AHostNameIsOpenedAsItStands) {
  // Small letters, blanks, a device's name and a name past 255 characters: none is changed, and
  // no name is resolved by the DOS rules.
  const std::string names[] = {"usage.svg", " mixed Name \xe4.txt ", "kybd:",
                               "nul",       "sub\\dir/x.json",       std::string(300, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    files.openOutput(kFile, name, loc::kSvgOpen, FileNaming::kHost);
    files.writeText(kFile, "out", loc::kSvgWrite);
    files.closeFile(kFile);
    EXPECT_EQ(fs.files.at(name), "out");
    files.openInput(kFile, name, loc::kLogOpen, FileNaming::kHost);
    files.closeFile(kFile);
  }
  EXPECT_EQ(fs.resolved, std::vector<std::string>{});
  // An empty name is still no name.
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "", loc::kSvgOpen, FileNaming::kHost); }),
            (ErrorSeen{errc::kBadFileName, loc::kSvgOpen}));
}

TEST_F(FileTableTest, OpenErrorsComeInOrderBeforeTheOperatingSystemIsAsked) {
  fs.files[kName] = "abc\r\n";
  files.openInput(kFile, kName, loc::kLogOpen);
  const int opens = fs.opens;
  // An empty name is 64 even when the number is open.
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "", loc::kConfigOpen); }),
            (ErrorSeen{errc::kBadFileName, loc::kConfigOpen}));
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "", loc::kSysopOpen); }),
            (ErrorSeen{errc::kBadFileName, loc::kSysopOpen}));
  // An open number is 55, also for a name that does not exist.
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "MISSING", loc::kConfigOpen); }),
            (ErrorSeen{errc::kFileAlreadyOpen, loc::kConfigOpen}));
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, kName, loc::kSysopOpen); }),
            (ErrorSeen{errc::kFileAlreadyOpen, loc::kSysopOpen}));
  EXPECT_EQ(fs.opens, opens);
  EXPECT_EQ(fs.files[kName], "abc\r\n");
  // The open file is untouched.
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
}

TEST_F(FileTableTest, NoRoomForTheEntryIsError14BeforeTheOperatingSystem) {
  int allocations = 0;
  RunMemory memory(
      [&](std::size_t size) -> void* { return ++allocations > 2 ? nullptr : std::malloc(size); },
      [](void* p) { std::free(p); });
  ASSERT_TRUE(memory.reserve());
  FileTable table(fs, memory);
  fs.files["A"] = "a\r\n";
  fs.files["B"] = "b\r\n";
  table.openInput(1, "A", loc::kConfigOpen);  // the reserved file buffer
  EXPECT_EQ(allocations, 2);
  // A second input file finds no buffer; a number that is open is still 55 first.
  EXPECT_EQ(errorOf([&] { table.openInput(1, "B", loc::kLogOpen); }).code, errc::kFileAlreadyOpen);
  const int opens = fs.opens;
  EXPECT_EQ(errorOf([&] { table.openInput(2, "B", loc::kLogOpen); }),
            (ErrorSeen{errc::kOutOfStringSpace, loc::kLogOpen}));
  EXPECT_EQ(fs.opens, opens);
  EXPECT_EQ(table.readTextField(1, loc::kConfigSystemName), "a");
  // Given back on close, the buffer serves the next file.
  table.closeFile(1);
  table.openInput(2, "B", loc::kLogOpen);
  EXPECT_EQ(table.readTextField(2, loc::kLogRead), "b");
}

TEST_F(FileTableTest, OperatingSystemErrorsAreRaisedAndLeaveNothingOpen) {
  fs.files[kName] = "abc\r\n";
  for (int16_t code : {errc::kFileNotFound, errc::kPathNotFound, errc::kAccessRefused,
                       errc::kTooManyFiles, errc::kDiskWriteProtected}) {
    fs.openFaults = {OsStatus::failure(code), OsStatus::failure(code)};
    EXPECT_EQ(errorOf([&] { files.openInput(kFile, kName, loc::kLogOpen); }),
              (ErrorSeen{code, loc::kLogOpen}));
    EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen); }),
              (ErrorSeen{code, loc::kSysopOpen}));
    EXPECT_EQ(fs.openHandles(), 0u);
  }
  // The file number was never taken.
  files.openInput(kFile, kName, loc::kLogOpen);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
}

TEST_F(FileTableTest, ReadFailureAtOpenClosesTheFile) {
  fs.files[kName] = "abc\r\n";
  fs.readFaults = {OsStatus::failure(errc::kDeviceIoError)};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, kName, loc::kLogOpen); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen}));
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_EQ(errorOf([&] { files.atEnd(kFile, loc::kLogAtEnd); }).code, errc::kBadFileMode);
}

TEST_F(FileTableTest, ReadFailureLaterIsRaisedAtTheRead) {
  fs.readChunk = 4;
  openInput("abcdefgh\r\n");
  fs.readFaults = {OsStatus::failure(errc::kDeviceIoError)};
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kLogRead}));
}

TEST_F(FileTableTest, WrongKindOrNotOpenIsError54) {
  fs.files[kName] = "abc\r\n";
  files.openInput(1, kName, loc::kLogOpen);
  files.openOutput(2, "SYSOP.RPT", loc::kSysopOpen);
  const ErrorSeen input54{errc::kBadFileMode, loc::kSysopNode1Label};
  const ErrorSeen output54{errc::kBadFileMode, loc::kLogRead};
  for (int16_t number : {int16_t{1}, int16_t{3}}) {  // an input file, a number not open
    EXPECT_EQ(errorOf([&] { files.writeText(number, "x", loc::kSysopNode1Label); }), input54);
    EXPECT_EQ(errorOf([&] { files.writeNumber(number, 1, loc::kSysopNode1Label); }), input54);
    EXPECT_EQ(errorOf([&] { files.nextZone(number, loc::kSysopNode1Label); }), input54);
    EXPECT_EQ(errorOf([&] { files.endLine(number, loc::kSysopNode1Label); }), input54);
  }
  for (int16_t number : {int16_t{2}, int16_t{3}}) {  // an output file, a number not open
    EXPECT_EQ(errorOf([&] { files.readTextField(number, loc::kLogRead); }), output54);
    EXPECT_EQ(errorOf([&] { files.readNumericField(number, loc::kLogRead); }), output54);
    EXPECT_EQ(errorOf([&] { files.atEnd(number, loc::kLogRead); }), output54);
  }
  EXPECT_TRUE(fs.writes.empty());
  EXPECT_EQ(files.readTextField(1, loc::kLogRead), "abc");
}

TEST_F(FileTableTest, CloseFileOfANumberNotOpenDoesNothing) {
  fs.files[kName] = "abc\r\n";
  files.openInput(1, kName, loc::kLogOpen);
  EXPECT_NO_THROW(files.closeFile(2));
  EXPECT_NO_THROW(files.closeFile(-32768));
  EXPECT_EQ(fs.openHandles(), 1u);
  files.closeFile(1);
  EXPECT_EQ(fs.openHandles(), 0u);
  EXPECT_NO_THROW(files.closeFile(1));
  files.openInput(1, kName, loc::kLogOpen);  // the number may be opened again
}

TEST_F(FileTableTest, CloseAllClosesEveryOpenFile) {
  fs.files[kName] = "abc\r\n";
  {
    FileTable table(fs);
    table.openInput(1, kName, loc::kLogOpen);
    table.openOutput(2, "SYSOP.RPT", loc::kSysopOpen);
    table.closeAll();
    EXPECT_EQ(fs.openHandles(), 0u);
    table.openOutput(1, "SYSOP.RPT", loc::kSysopOpen);
  }
  EXPECT_EQ(fs.openHandles(), 0u);  // and the table's end closes what is left
}

// ---- Writing ----

TEST_F(FileTableTest, EveryItemIsOneWriteAndLinesEndWithCrLf) {
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "Node 1 calls : ", loc::kSysopNode1Label);
  files.writeNumber(kFile, 0, loc::kSysopNode1Label);
  files.writeNumber(kFile, -12, loc::kSysopNode1Label);
  files.writeNumber(kFile, 32767, loc::kSysopNode1Label);
  files.nextZone(kFile, loc::kSysopNode1Label);
  files.endLine(kFile, loc::kSysopNode1Label);
  files.writeText(kFile, "\xdb\xdb", loc::kSysopNode1Label);
  files.endLine(kFile, loc::kSysopNode1Label);
  EXPECT_EQ(fs.writes,
            (std::vector<std::string>{"Node 1 calls : ", " 0 ", "-12 ", " 32767 ",
                                      std::string(13, ' '), "\r\n", "\xdb\xdb", "\r\n"}));
  files.closeFile(kFile);
  EXPECT_EQ(written(), "Node 1 calls :  0 -12  32767 " + std::string(13, ' ') + "\r\n\xdb\xdb\r\n");
}

TEST_F(FileTableTest, NextZoneFillsToTheNextZoneStart) {
  struct Case {
    std::string before;  // written since the line began
    std::size_t blanks;
  };
  const Case cases[] = {
      {"", 14},
      {std::string(13, 'x'), 1},
      {std::string(14, 'x'), 14},
      {std::string(20, 'x'), 8},
      {std::string(41, 'x'), 1},
      {"a\r\nb", 10},  // every byte of a text counts, 13 and 10 too
  };
  for (const Case& c : cases) {
    files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
    files.writeText(kFile, "line before", loc::kSysopNode1Label);
    files.endLine(kFile, loc::kSysopNode1Label);  // sets the column back to 0
    files.writeText(kFile, c.before, loc::kSysopNode1Label);
    files.nextZone(kFile, loc::kSysopNode1Label);
    files.closeFile(kFile);
    EXPECT_EQ(written(), "line before\r\n" + c.before + std::string(c.blanks, ' '))
        << c.before.size();
  }
  // A number counts with its sign and trailing blank: 3 bytes for 0.
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeNumber(kFile, 0, loc::kSysopNode1Label);
  files.nextZone(kFile, loc::kSysopNode1Label);
  files.nextZone(kFile, loc::kSysopNode1Label);
  EXPECT_EQ(written(), " 0 " + std::string(11 + 14, ' '));
}

TEST_F(FileTableTest, OutputReplacesAnExistingLongerFile) {
  fs.files["SYSOP.RPT"] = std::string(1000, 'o');
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "new", loc::kSysopNode1Label);
  files.closeFile(kFile);
  EXPECT_EQ(written(), "new");
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.closeFile(kFile);
  EXPECT_EQ(written(), "");
}

TEST_F(FileTableTest, ShortWriteIsError61AndKeepsWhatWasWritten) {
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "abc", loc::kSysopNode1Label);
  fs.diskRoom = 3;  // one byte short of the next item
  EXPECT_EQ(errorOf([&] { files.writeText(kFile, "defg", loc::kSysopFirstSlotLabel); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopFirstSlotLabel}));
  EXPECT_EQ(errorOf([&] { files.endLine(kFile, loc::kSysopSpeedLabel); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopSpeedLabel}));
  EXPECT_EQ(written(), "abcdef");
  // A failure that the system reports is mapped instead.
  fs.writeFaults = {OsStatus::failure(errc::kDiskWriteProtected)};
  EXPECT_EQ(errorOf([&] { files.writeNumber(kFile, 5, loc::kSysopNode1Label); }),
            (ErrorSeen{errc::kDiskWriteProtected, loc::kSysopNode1Label}));
  fs.writeFaults = {OsStatus::shortWrite()};
  EXPECT_EQ(errorOf([&] { files.nextZone(kFile, loc::kSysopNode1Label); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopNode1Label}));
}

// ---- Devices ----

TEST_F(FileTableTest, NullDeviceSwallowsOutputAndReadsEmpty) {
  files.openOutput(kFile, "null:", loc::kSysopOpen);
  files.writeText(kFile, "gone", loc::kSysopNode1Label);
  files.endLine(kFile, loc::kSysopNode1Label);
  files.closeFile(kFile);
  files.openInput(kFile, "NULL:anything", loc::kLogOpen);
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }).code, errc::kInputPastEnd);
  EXPECT_EQ(fs.opens, 0);
  EXPECT_TRUE(fs.writes.empty());
}

TEST_F(FileTableTest, ScreenDeviceWritesThroughTheConsole) {
  files.openOutput(kFile, "Scrn:", loc::kBulletinOpen);
  files.writeText(kFile, "Hi", loc::kBulletinTitleStart);
  files.writeNumber(kFile, 7, loc::kBulletinTitleStart);
  files.nextZone(kFile, loc::kBulletinTitleStart);
  files.endLine(kFile, loc::kBulletinTitleStart);
  EXPECT_EQ(screen, "Hi 7 " + std::string(9, ' ') + "\r");  // one line end on the screen
  EXPECT_EQ(fs.opens, 0);
  files.closeFile(kFile);
  // The screen cannot be read, the keyboard cannot be written.
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "SCRN:", loc::kLogOpen); }),
            (ErrorSeen{errc::kBadFileMode, loc::kLogOpen}));
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "KYBD:", loc::kSysopOpen); }),
            (ErrorSeen{errc::kBadFileMode, loc::kSysopOpen}));
}

TEST(ScreenDeviceTest, LinesWrittenToTheScreenAreNotDoubleSpaced) {
  testing::FakeFileSystem fs;
  NullScreenBackend backend;
  Console console(backend, 80, CursorPosition{1, 1});
  FileTable files(fs, [&console](std::string_view bytes) { console.writeCharacters(bytes); });
  files.openOutput(1, "SCRN:", loc::kBulletinOpen);
  for (const char* line : {"first", "second"}) {
    files.writeText(1, line, loc::kBulletinRowWrite);
    files.endLine(1, loc::kBulletinRowEnd);
  }
  EXPECT_EQ(console.rowText(1).substr(0, 6), "first ");
  EXPECT_EQ(console.rowText(2).substr(0, 7), "second ");
  EXPECT_EQ(console.cursor(), (CursorPosition{3, 1}));
}

TEST_F(FileTableTest, KeyboardIsReadUntilItGivesNoMore) {
  fs.files["<keyboard>"] = "typed\r\nmore";
  fs.readChunk = 5;  // a terminal gives what has been typed
  files.openInput(kFile, "kybd:", loc::kLogOpen);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "typed");
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }).code, errc::kInputPastEnd);
}

TEST_F(FileTableTest, InterruptedKeyboardReadAsksTheBreakCheck) {
  struct Stop {};
  fs.files["<keyboard>"] = "typed\r\npart";
  fs.readChunk = 7;  // "typed\r\n" first, then "part"; the line end's step reads on
  // No check: the data ends at the interrupted read.
  fs.readFaults = {OsStatus::ok(), OsStatus::interrupted()};
  files.openInput(kFile, "KYBD:", loc::kLogOpen);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "typed");
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  files.closeFile(kFile);
  // A check that ends the run: it ends at the interrupted read.
  int checks = 0;
  files.setBreakCheck([&checks] {
    if (++checks == 1) throw Stop{};
  });
  fs.readFaults = {OsStatus::ok(), OsStatus::interrupted()};
  files.openInput(kFile, "KYBD:", loc::kLogOpen);
  EXPECT_THROW(files.readTextField(kFile, loc::kLogRead), Stop);
  files.closeFile(kFile);
  // A check that returns (no break pending): the read is made again and gets the rest.
  fs.readFaults = {OsStatus::ok(), OsStatus::interrupted()};
  files.openInput(kFile, "KYBD:", loc::kLogOpen);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "typed");
  EXPECT_FALSE(files.atEnd(kFile, loc::kLogAtEnd));
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(errorOf([&] { files.readTextField(kFile, loc::kLogRead); }).code, errc::kInputPastEnd);
}

TEST_F(FileTableTest, PrintersAndSerialPortsAreADeviceError) {
  for (const char* name : {"LPT1:", "lpt2:", "LPT3:", "COM1:", "com2:report"}) {
    EXPECT_EQ(errorOf([&] { files.openOutput(kFile, name, loc::kBulletinOpen); }),
              (ErrorSeen{errc::kDeviceIoError, loc::kBulletinOpen}))
        << name;
    EXPECT_EQ(errorOf([&] { files.openInput(kFile, name, loc::kLogOpen); }),
              (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen}))
        << name;
  }
  // Names that only look alike are disk files.
  for (const char* name : {"LPT4:", "COM3:", "NUL:", "LPT1", " NULL:"}) {
    fs.resolved.clear();
    files.openOutput(kFile, name, loc::kBulletinOpen);
    files.closeFile(kFile);
    EXPECT_EQ(fs.resolved.size(), 1u) << name;
  }
}

}  // namespace
}  // namespace callstats
