// The built program with the output options, the extra logs and --no-local, on a table of
// boards: each file checked for the property it promises, against the bulletin and SYSOP.RPT.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "job_support.h"

namespace callstats {
namespace {

using testing::crlfLines;
using testing::JobFixture;
using testing::JobRun;

const std::string kChecks = std::string(CALLSTATS_SOURCE_DIR) + "/tests/e2e/format_checks.py";
const std::string kAllOutputs =
    "--ansi BULL.ANS --ascii BULL.ASC --utf8 BULL.UTF --json TALLY.JSN --svg CHART.SVG";

// A log line with one entry: the marker, the time at places 10 to 14, the node digit at place
// 42 and the speed at places 47 to 50 behind the marker's first character.
std::string entryLine(int hour, int minute, int node, std::string_view speed) {
  char time[6];
  std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
  std::string line = "Ann Smith called at " + std::string(time) + " on 03-11-91 (Mon)";
  line.resize(10 + 42, ' ');
  return line + std::to_string(node) + " at " + std::string(speed) + " baud\r\n";
}

// What a command printed on standard output.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, got);
    }
    pclose(pipe);
  }
  return out;
}

[[maybe_unused]] bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

struct Board {
  std::string name;
  std::string config;
  std::string log;
};

// The boards every option is checked on.
std::vector<Board> boards() {
  const std::filesystem::path examples = std::filesystem::path(CALLSTATS_SOURCE_DIR) / "examples";
  std::vector<Board> result;
  result.push_back({"example board", testing::readBytes(examples / "CALLPLOT.CFG"),
                    testing::readBytes(examples / "CALLERS.LOG")});
  // Calls in three half-hours only; every other slot is empty.
  result.push_back({"empty slots", "Few Calls\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n",
                    "header\r\n" + entryLine(3, 5, 1, "2400") + entryLine(3, 40, 2, "Loca") +
                        entryLine(22, 10, 1, "9600") + entryLine(22, 11, 1, "1440")});
  result.push_back(
      {"no call", "Quiet Board\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n", "nobody called\r\n"});
  // A peak of 123 calls: far above the graph's 15 rows, its label cut to 23.
  std::string busy;
  for (int i = 0; i < 123; ++i) busy += entryLine(20, i % 30, 1 + i % 2, i % 3 ? "2400" : "300 ");
  for (int i = 0; i < 40; ++i) busy += entryLine(9, 30 + i % 30, 2, "1200");
  result.push_back({"peak above the graph", "Busy Board\r\nCALLERS.LOG\r\n3\r\nBULLETIN.TXT\r\n",
                    busy + entryLine(23, 59, 3, "Loca")});
  // Code page 437 letters and a box character in the name.
  result.push_back(
      {"code page 437 name",
       "Caf\x82 \x8E\x99\x9A Ni\xA4o \xCD\xB1\r\nCALLERS.LOG\r\n1\r\nBULLETIN.TXT\r\n",
       entryLine(0, 0, 1, "2400") + entryLine(12, 45, 1, "4800") + entryLine(12, 50, 0, "4800")});
  // A busiest half-hour of five digits: the widest numbers of the count scale.
  std::string crowded;
  for (int i = 0; i < 10000; ++i) crowded += entryLine(10, 5, 1, "2400");
  result.push_back({"five-digit peak", "Crowded\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n",
                    crowded + entryLine(11, 0, 2, "1200")});
  // A name of the widest letter, too long for the title at its full size.
  result.push_back({"long name", std::string(25, 'W') + "\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n",
                    entryLine(5, 10, 1, "2400") + entryLine(5, 20, 2, "2400")});
  // The longest name a setting takes whole (a 255th byte leaves the line end for setting 2),
  // with escape sequences and every other control byte the settings can hold: all of them but
  // the line ends and 26, which ends the file's data.
  std::string controls = "\x1b[2J\x1b[31mRED\x1b]0;title\x07 ";
  for (int code = 0; code < 32; ++code) {
    if (code != '\r' && code != '\n' && code != 26) controls.push_back(static_cast<char>(code));
  }
  controls += "\x7f Harbor \x82\xcd ";
  std::string longName = std::string(40, 'W') + controls;
  while (longName.size() < 254) longName += "Night Owl BBS ";
  longName.resize(254);
  result.push_back({"control bytes in a long name",
                    longName + "\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n",
                    entryLine(7, 0, 1, "9600") + entryLine(19, 31, 2, "Loca")});
  return result;
}

// Whether byte `c` is a control character to a terminal.
bool isControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

// The places of the control bytes in `bytes` other than those of its line ends (CR LF, or LF
// alone where `lineFeeds`).
[[maybe_unused]] std::vector<std::size_t> strayControls(const std::string& bytes, bool lineFeeds) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool crlf = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ||
                      (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r');
    const bool lineEnd = lineFeeds ? bytes[i] == '\n' : crlf;
    if (isControl(bytes[i]) && !lineEnd) places.push_back(i);
  }
  return places;
}

// The facts format_checks.py gives for a JSON file, by their first word (and second for the
// tables: "slot 3", "node 1", "speed 2400").
// A Windows program cannot start the build machine's python3: there are no facts to look at.
#ifdef _WIN32
constexpr bool kJsonFactsReadable = false;
#else
constexpr bool kJsonFactsReadable = true;
#endif

std::map<std::string, std::string> jsonFacts(const std::filesystem::path& file) {
  std::map<std::string, std::string> facts;
  if (!kJsonFactsReadable) return facts;
  std::istringstream lines(outputOf("python3 '" + kChecks + "' json '" + file.string() + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key, value;
    words >> key;
    if (key == "slot" || key == "node" || key == "speed") {
      std::string index;
      words >> index;
      key += " " + index;
    }
    std::getline(words >> std::ws, value);
    facts[key] = value;
  }
  return facts;
}

// The number behind `label` in `line`.
[[maybe_unused]] std::string countAfter(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return "missing";
  std::istringstream rest(line.substr(at + label.size()));
  std::string count;
  rest >> count;
  return count;
}

class OutputOptionsTest : public ::testing::Test, public JobFixture {
 protected:
  JobRun runBoard(const Board& board, const std::string& arguments) {
    write("CALLPLOT.CFG", board.config);
    write("CALLERS.LOG", board.log);
    return run("", arguments);
  }
};

TEST_F(OutputOptionsTest, EachFormKeepsItsPromiseOnEveryBoard) {
#ifdef _WIN32
  GTEST_SKIP() << "the files are checked by the build machine's python3, iconv and "
                  "rsvg-convert, which a Windows program cannot start";
#else
  for (const Board& board : boards()) {
    SCOPED_TRACE(board.name);
    const JobRun run = runBoard(board, kAllOutputs);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string bulletin = read("BULLETIN.TXT");
    ASSERT_EQ(crlfLines(bulletin).size(), 23u);

    // ASCII: 7-bit, byte for byte in the bulletin's places, no cell blanked; a control byte of
    // the name a printable stand-in.
    const std::string ascii = read("BULL.ASC");
    ASSERT_EQ(ascii.size(), bulletin.size());
    for (std::size_t i = 0; i < ascii.size(); ++i) {
      const auto original = static_cast<unsigned char>(bulletin[i]);
      const auto shown = static_cast<unsigned char>(ascii[i]);
      EXPECT_LT(shown, 128) << "at " << i;
      // A setting holds no line end, so every CR and LF is one of the bulletin's line ends.
      const bool lineEnd = original == '\r' || original == '\n';
      if (original < 128 && (!isControl(bulletin[i]) || lineEnd)) {
        EXPECT_EQ(shown, original) << "at " << i;
      }
      if (original > 128 && original != 255) {
        EXPECT_NE(shown, ' ') << "at " << i;
      }
    }

    // ANSI: each line opens with a colour, fills 78 columns with it and ends with SGR 0; without
    // its SGR sequences and its filling it is the bulletin, a control byte the ASCII stand-in.
    const std::string ansi = read("BULL.ANS");
    const std::vector<std::string> ansiLines = crlfLines(ansi);
    const std::vector<std::string> bulletinLines = crlfLines(bulletin);
    const std::vector<std::string> asciiLines = crlfLines(ascii);
    ASSERT_EQ(ansiLines.size(), bulletinLines.size());
    for (std::size_t i = 0; i < ansiLines.size(); ++i) {
      const std::string& line = ansiLines[i];
      EXPECT_TRUE(line.starts_with("\x1b[")) << line;
      EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;
      std::string expected = bulletinLines[i];
      for (std::size_t c = 0; c < expected.size(); ++c) {
        if (isControl(expected[c])) expected[c] = asciiLines[i][c];
      }
      if (expected.size() < 78) expected.resize(78, ' ');
      EXPECT_EQ(std::regex_replace(line, std::regex("\x1b\\[[0-9;]*m"), ""), expected);
    }

    // UTF-8: what iconv makes of the bulletin, where the name holds no control byte.
    const std::string utf8 = read("BULL.UTF");
    if (strayControls(bulletin, false).empty()) {
      EXPECT_EQ(utf8, outputOf("iconv -f CP437 -t UTF-8 '" + file("BULLETIN.TXT").string() + "'"));
    }

    // No form passes a control byte of the name: only line ends and the SGR sequences' ESC.
    const std::string ansiText = std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_EQ(strayControls(ansiText, false), std::vector<std::size_t>{});
    EXPECT_EQ(strayControls(ascii, false), std::vector<std::size_t>{});
    EXPECT_EQ(strayControls(utf8, false), std::vector<std::size_t>{});
    EXPECT_EQ(strayControls(read("CHART.SVG"), true), std::vector<std::size_t>{});
    EXPECT_EQ(strayControls(read("TALLY.JSN"), true), std::vector<std::size_t>{});

    // JSON: its numbers are SYSOP.RPT's, the title's total and the graph's peak.
    const std::vector<std::string> report = crlfLines(read("SYSOP.RPT"));
    ASSERT_EQ(report.size(), 31u);
    auto facts = jsonFacts(file("TALLY.JSN"));
    EXPECT_EQ(facts["version"], "2");
    EXPECT_EQ(facts["logs"], "CALLERS.LOG");
    EXPECT_TRUE(std::regex_match(facts["madeAt"],
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << facts["madeAt"];
    write("NAME.TXT", crlfLines(board.config)[0]);
    EXPECT_EQ(facts["board"],
              outputOf("iconv -f CP437 -t UTF-8 '" + file("NAME.TXT").string() + "'"));
    EXPECT_EQ(facts["node 1"], countAfter(report[0], "Node 1 calls : "));
    if (facts.count("node 2")) {
      EXPECT_EQ(facts["node 2"], countAfter(report[0], "Node 2 calls : "));
    }
    const char* const speeds[] = {"0", "300", "1200", "2400", "4800", "9600"};
    int speedSum = 0;
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(facts["speed " + std::string(speeds[c])], countAfter(report[1 + c], ":"));
      speedSum += std::stoi(facts["speed " + std::string(speeds[c])]);
    }
    int peak = 0;
    for (int slot = 0; slot < 48; ++slot) {
      const std::string& line = report[7 + slot / 2];
      // "label : count  label : count"; both labels are 19 characters, the last ends in " :".
      const std::size_t start = slot % 2 == 0 ? 0 : line.rfind(" :") - 17;
      const std::string label = line.substr(start, 17);
      const std::string count = countAfter(line.substr(start), " :");
      const std::string fact = facts["slot " + std::to_string(slot)];
      EXPECT_EQ(fact, count + " " + label) << "slot " << slot;
      peak = std::max(peak, std::stoi(count));
    }
    EXPECT_EQ(facts["total"], countAfter(crlfLines(bulletin)[1], "representing "));
    EXPECT_EQ(std::stoi(facts["total"]), speedSum);
    EXPECT_EQ(std::stoi(facts["none"]), std::stoi(facts["callsSeen"]) - speedSum);
    EXPECT_EQ(facts["peak"], std::to_string(peak));

    // SVG: well-formed, self-contained, its bars at a contrast of 3:1 to the card at least,
    // every text inside the picture, and drawn with its tallest bar at a busiest half-hour.
    EXPECT_EQ(outputOf("python3 '" + kChecks + "' svg '" + file("CHART.SVG").string() + "'"),
              "ok\n");
    if (peak > 0) {
      EXPECT_GE(std::stod(outputOf("python3 '" + kChecks + "' contrast '" +
                                   file("CHART.SVG").string() + "'")),
                3.0);
    }
    std::vector<std::string> renderings;
    ASSERT_EQ(std::system(("rsvg-convert -o '" + file("rsvg.png").string() + "' '" +
                           file("CHART.SVG").string() + "'")
                              .c_str()),
              0);
    renderings.push_back("rsvg.png");
    if (haveCommand("chromium")) {
      const std::string profile = file("chromium-profile").string();
      const int shot = std::system(
          ("chromium --headless --disable-gpu --disable-background-networking "
           "--disable-component-update --disable-sync --no-first-run --user-data-dir='" +
           profile + "'" + (geteuid() == 0 ? " --no-sandbox" : "") +
           " --hide-scrollbars --window-size=800,500 --screenshot='" +
           file("chromium.png").string() + "' 'file://" + file("CHART.SVG").string() +
           "' > /dev/null 2>&1")
              .c_str());
      EXPECT_EQ(shot, 0);
      renderings.push_back("chromium.png");
    }
    for (const std::string& png : renderings) {
      SCOPED_TRACE(png);
      EXPECT_EQ(outputOf("python3 '" + kChecks + "' fit '" + file(png).string() + "'"), "ok\n");
      const int slot =
          std::stoi(outputOf("python3 '" + kChecks + "' tallest '" + file(png).string() + "'"));
      if (peak == 0) {
        EXPECT_EQ(slot, -1);
      } else {
        ASSERT_GE(slot, 0);
        EXPECT_EQ(facts["slot " + std::to_string(slot)].substr(0, std::to_string(peak).size() + 1),
                  std::to_string(peak) + " ");
      }
    }
  }
#endif
}

// The reports and every form of a run, for comparing two runs.
std::map<std::string, std::string> countsOf(const JobFixture& fixture) {
  std::map<std::string, std::string> result;
  for (const char* name :
       {"SYSOP.RPT", "BULLETIN.TXT", "BULL.ANS", "BULL.ASC", "BULL.UTF", "CHART.SVG"}) {
    result[name] = fixture.read(name);
  }
  for (auto& [key, value] : jsonFacts(fixture.file("TALLY.JSN"))) {
    if (key != "logs" && key != "madeAt") result["json " + key] = value;
  }
  return result;
}

TEST_F(OutputOptionsTest, TwoLogsCountAsTheirConcatenation) {
  for (const Board& board : boards()) {
    SCOPED_TRACE(board.name);
    const std::size_t half = board.log.find("\r\n", board.log.size() / 2);
    const std::string first = board.log.substr(0, half + 2);
    const std::string second = board.log.substr(half + 2);
    ASSERT_EQ(runBoard(board, kAllOutputs).status, 0);
    const auto whole = countsOf(*this);

    write("NODE2.LOG", second.empty() ? "\r\n" : second);
    write("CALLPLOT.CFG", board.config);
    write("CALLERS.LOG", first);
    const JobRun run = this->run("", kAllOutputs + " --log NODE2.LOG");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(countsOf(*this), whole);
    if (kJsonFactsReadable) {
      EXPECT_EQ(jsonFacts(file("TALLY.JSN"))["logs"], "CALLERS.LOG|NODE2.LOG");
    }
    // Row 1 names the log read last, the longer name before it blanked.
    EXPECT_TRUE(run.out.starts_with("Processing NODE2.LOG\n")) << run.out;
  }
}

TEST_F(OutputOptionsTest, ALogOfLogGivesItsErrorsAtTheLogsLocationsNamingIt) {
  const Board board = boards()[1];
  const JobRun missing = runBoard(board, "--log NODE2.LOG");
  EXPECT_EQ(missing.status, 53);
  EXPECT_NE(missing.out.find("Error 53  at pgm-ctr: 40"), std::string::npos) << missing.out;
  EXPECT_NE(missing.err.find("the caller log NODE2.LOG not found"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(exists("SYSOP.RPT"));

  write("NODE2.LOG", entryLine(1, 1, 1, "2400") + "no line end");
  const JobRun unended = run("", "--log NODE2.LOG");
  EXPECT_EQ(unended.status, 62);
  EXPECT_NE(unended.err.find("the caller log NODE2.LOG in "), std::string::npos) << unended.err;

  // callsSeen runs on across logs: 32,767 entries in two logs, then one more.
  std::string many;
  for (int i = 0; i < 16384; ++i) many += "called at\r\n";
  write("CALLERS.LOG", many);
  write("NODE2.LOG", many.substr(0, many.size() - 11));
  EXPECT_EQ(run("", "--log NODE2.LOG").status, 0);
  write("NODE2.LOG", many);
  const JobRun over = run("", "--log NODE2.LOG");
  EXPECT_EQ(over.status, 6);
  EXPECT_NE(over.out.find("Error 6  at pgm-ctr: 45"), std::string::npos);
}

/// The names of the board folder's files, as the folder lists them.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(OutputOptionsTest, ATypedNameIsTheHostPathAsTyped) {
  const Board few = boards()[1];
  write("node2.log", entryLine(4, 1, 1, "2400"));
  std::filesystem::create_directories(file("www"));
  const JobRun run = runBoard(few,
                              "--svg usage.svg --json www/Stats.json --ascii 'bulletin.asc ' "
                              "--log node2.log");
  ASSERT_EQ(run.status, 0) << run.err;
  // Small letters and a trailing blank stay in the name (Windows itself drops the blank at the
  // end of a file's name); CALLPLOT.CFG's names keep their rules.
#ifdef _WIN32
  const std::string ascii = "bulletin.asc";
#else
  const std::string ascii = "bulletin.asc ";
#endif
  EXPECT_EQ(namesIn(board()),
            (std::vector<std::string>{"BULLETIN.TXT", "CALLERS.LOG", "CALLPLOT.CFG", "SYSOP.RPT",
                                      ascii, "node2.log", "usage.svg", "www"}));
  EXPECT_EQ(namesIn(file("www")), std::vector<std::string>{"Stats.json"});
  // A letter beyond ASCII is the letter typed (on Windows too, whose command line is UTF-16).
  EXPECT_EQ(this->run("", "--svg 'caf\xC3\xA9.svg'").status, 0);
  EXPECT_TRUE(std::filesystem::exists(board() / std::filesystem::path(u8"caf\u00e9.svg")));
}

TEST_F(OutputOptionsTest, ATypedLinuxNameKeepsItsCaseAndItsBackslashes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names have no case, and a backslash separates folders";
#else
  write("NODE2.LOG", entryLine(4, 1, 1, "2400"));
  std::filesystem::create_directories(file("www"));
  write("CALLPLOT.CFG", boards()[1].config);
  write("CALLERS.LOG", boards()[1].log);
  // A log typed in another case than the file's is not found.
  const JobRun other = this->run("", "--log node2.log");
  EXPECT_EQ(other.status, 53);
  EXPECT_NE(other.err.find("node2.log not found"), std::string::npos) << other.err;
  // A "\\" is a byte of the name, not a separator.
  EXPECT_EQ(this->run("", "--json 'www\\t.json'").status, 0);
  EXPECT_TRUE(exists("www\\t.json"));
#endif
}

/// Every file below `dir` with its bytes (a link as what it leads to).
std::map<std::string, std::string> bytesBelow(const std::filesystem::path& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    contents[entry.path().string()] =
        entry.is_regular_file() ? testing::readBytes(entry.path()) : "";
  }
  return contents;
}

/// Runs with `arguments` and checks the refusal: status 2, `err` at the start of standard
/// error, no screen, no command, every file below the board as `before`.
void expectRefused(const JobFixture& fixture, const std::string& arguments, const std::string& err,
                   const std::map<std::string, std::string>& before) {
  SCOPED_TRACE(arguments);
  const JobRun run = fixture.run("", arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");  // no screen
  EXPECT_TRUE(run.err.starts_with(err)) << run.err;
  EXPECT_TRUE(run.commands.empty());
  EXPECT_EQ(bytesBelow(fixture.board()), before);
}

TEST_F(OutputOptionsTest, AnOutputOverAFileOfTheRunIsRefusedAndTouchesNothing) {
  const Board few = boards()[1];
  write("CALLPLOT.CFG", few.config);
  write("CALLERS.LOG", few.log);
  write("SYSOP.RPT", "last night's report\r\n");
  write("BULLETIN.TXT", "last night's bulletin\r\n");
  write("NODE2.LOG", entryLine(4, 1, 1, "2400"));
  const std::string recorder = this->recorder().string();
  struct Case {
    std::string arguments;
    std::string err;  // the start of the first line on standard error
  };
  std::vector<Case> cases = {
      {"--json CALLERS.LOG",
       "callstats: --json 'CALLERS.LOG' would overwrite the caller log "
       "'CALLERS.LOG' (the same file); nothing was written"},
      {"--utf8 CALLPLOT.CFG",
       "callstats: --utf8 'CALLPLOT.CFG' would overwrite the "
       "configuration 'CALLPLOT.CFG'"},
      {"--ascii SYSOP.RPT", "callstats: --ascii 'SYSOP.RPT' would overwrite the sysop report"},
      {"--ansi BULLETIN.TXT", "callstats: --ansi 'BULLETIN.TXT' would overwrite the bulletin"},
      {"--log NODE2.LOG --svg NODE2.LOG",
       "callstats: --svg 'NODE2.LOG' would overwrite the caller log of --log 'NODE2.LOG'"},
      {"--json T.JSN --svg ./T.JSN",
       "callstats: --svg './T.JSN' would overwrite the file of --json 'T.JSN'"},
      {"--json '" + recorder + "'",
       "callstats: --json '" + recorder + "' would overwrite COMSPEC's program"},
  };
  // Windows names have no case: a typed name in small letters is the same file; on Linux a
  // new file of that name would stand beside the log that the board's lookup ignoring case
  // finds.
  cases.push_back(
      {"--json callers.log", "callstats: --json 'callers.log' would overwrite the caller log"});
#ifndef _WIN32
  std::filesystem::create_symlink("CALLERS.LOG", file("log-link"));
  std::filesystem::create_hard_link(file("CALLERS.LOG"), file("log-hard"));
  std::filesystem::create_symlink("NEW.JSN", file("new-link"));
  cases.push_back(
      {"--json log-link", "callstats: --json 'log-link' would overwrite the caller log"});
  cases.push_back(
      {"--json log-hard", "callstats: --json 'log-hard' would overwrite the caller log"});
  cases.push_back({"--json new-link --svg NEW.JSN",
                   "callstats: --svg 'NEW.JSN' would overwrite the file of --json 'new-link'"});
#endif
  const auto before = bytesBelow(board());
  for (const Case& c : cases) expectRefused(*this, c.arguments, c.err, before);
#ifndef _WIN32
  // A log that stands in small letters, which the configured CALLERS.LOG finds ignoring case:
  // a new CALLERS.LOG beside it is what the next night's lookup would read.
  std::filesystem::rename(file("CALLERS.LOG"), file("callers.log"));
  const auto lower = bytesBelow(board());
  expectRefused(*this, "--json CALLERS.LOG",
                "callstats: --json 'CALLERS.LOG' would overwrite the caller log 'CALLERS.LOG' (a "
                "name that differs from it only in case",
                lower);
  // Another folder's file of the same name is a file of its own.
  std::filesystem::create_directories(file("www"));
  const JobRun apart = run("", "--json www/callers.log");
  EXPECT_EQ(apart.status, 0) << apart.err;
  EXPECT_EQ(read("callers.log"), few.log);
  EXPECT_TRUE(read("www/callers.log").starts_with("{")) << read("www/callers.log");
#endif
}

TEST_F(OutputOptionsTest, NoLocalCountsTheLogWithoutItsLocalCalls) {
  for (const Board& board : boards()) {
    SCOPED_TRACE(board.name);
    std::string withoutLocal;
    std::istringstream lines(board.log);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t marker = line.find("called at");
      const bool local =
          marker != std::string::npos && line.size() > marker + 50 &&
          line.substr(marker + 47, 4).find_first_of("0123456789") == std::string::npos;
      if (!local) withoutLocal += line + "\n";
    }
    ASSERT_EQ(runBoard({board.name, board.config, withoutLocal}, kAllOutputs).status, 0);
    auto expected = countsOf(*this);
    ASSERT_EQ(runBoard(board, kAllOutputs + " --no-local").status, 0);
    auto counted = countsOf(*this);
    if (kJsonFactsReadable) {
      EXPECT_EQ(counted["json speed 0"], "0");
    }
    EXPECT_EQ(counted["json localCallsLeftOut"], expected["json localCallsLeftOut"]);
    EXPECT_EQ(counted, expected);
  }
}

TEST_F(OutputOptionsTest, AFileThatCannotBeWrittenEndsTheRunAtItsOwnLocation) {
  const Board board = boards()[0];
  const JobRun run = runBoard(board, "--ansi BULL.ANS --json NO/TALLY.JSN --svg CHART.SVG");
  EXPECT_EQ(run.status, 76);
  EXPECT_NE(run.out.find("Error 76  at pgm-ctr: 179"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("create the JSON tallies (--json) (NO/TALLY.JSN in "), std::string::npos)
      << run.err;
  // The files before it stay as written; nothing after it is made or run.
  EXPECT_TRUE(exists("BULLETIN.TXT"));
  EXPECT_TRUE(exists("BULL.ANS"));
  EXPECT_FALSE(exists("CHART.SVG"));
  EXPECT_TRUE(run.commands.empty());
}

TEST_F(OutputOptionsTest, ABadOptionListTouchesNothing) {
  write("CALLPLOT.CFG", boards()[1].config);
  write("CALLERS.LOG", boards()[1].log);
  for (const char* arguments : {"--ansi", "--ansi A --ansi B", "--log", "--no-local --no-local",
                                "--help --json T.JSN", "--version --check", "--svg= X"}) {
    SCOPED_TRACE(arguments);
    const JobRun run = this->run("", arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(exists("SYSOP.RPT"));
    EXPECT_TRUE(run.commands.empty());
  }
}

}  // namespace
}  // namespace callstats
