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
  return result;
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

    // ANSI: SGR 0 closes every line; without its SGR sequences it is the bulletin.
    const std::string ansi = read("BULL.ANS");
    for (const std::string& line : crlfLines(ansi)) {
      EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;
    }
    EXPECT_EQ(std::regex_replace(ansi, std::regex("\x1b\\[[0-9;]*m"), ""), bulletin);
    EXPECT_NE(ansi, bulletin);

    // ASCII: 7-bit, byte for byte in the bulletin's places, no cell blanked.
    const std::string ascii = read("BULL.ASC");
    ASSERT_EQ(ascii.size(), bulletin.size());
    for (std::size_t i = 0; i < ascii.size(); ++i) {
      const auto original = static_cast<unsigned char>(bulletin[i]);
      const auto shown = static_cast<unsigned char>(ascii[i]);
      EXPECT_LT(shown, 128) << "at " << i;
      if (original < 128) {
        EXPECT_EQ(shown, original) << "at " << i;
      }
      if (original > 128 && original != 255) {
        EXPECT_NE(shown, ' ') << "at " << i;
      }
    }

    // UTF-8: what iconv makes of the bulletin.
    EXPECT_EQ(read("BULL.UTF"),
              outputOf("iconv -f CP437 -t UTF-8 '" + file("BULLETIN.TXT").string() + "'"));

    // JSON: its numbers are SYSOP.RPT's, the title's total and the graph's peak.
    const std::vector<std::string> report = crlfLines(read("SYSOP.RPT"));
    ASSERT_EQ(report.size(), 31u);
    auto facts = jsonFacts(file("TALLY.JSN"));
    EXPECT_EQ(facts["version"], "1");
    EXPECT_EQ(facts["logs"], "CALLERS.LOG");
    EXPECT_TRUE(std::regex_match(facts["madeAt"],
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << facts["madeAt"];
    EXPECT_EQ(facts["board"], outputOf("printf '%s' '" + crlfLines(board.config)[0] +
                                       "' | iconv -f CP437 -t UTF-8"));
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

    // SVG: well-formed, self-contained, and drawn with its tallest bar at a busiest half-hour.
    EXPECT_EQ(outputOf("python3 '" + kChecks + "' svg '" + file("CHART.SVG").string() + "'"),
              "ok\n");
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
                                "--check --json T.JSN", "--svg= X"}) {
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
