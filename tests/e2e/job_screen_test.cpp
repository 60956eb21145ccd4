// A whole run on a real terminal: tmux at 80x25, the screen read back at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "job_support.h"

namespace callstats {
namespace {

using testing::JobFixture;

bool haveTmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

// The output of `command`.
std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

std::string entryLine(std::string_view time, std::string_view node, std::string_view speed) {
  std::string line = "Ann Smith called at " + std::string(time) + " on 03-11-91 (Mon)";
  line.resize(10 + 42, ' ');
  return line + std::string(node) + " at " + std::string(speed) + " baud";
}

// Runs the program in tmux on an 80x25 pane and gives the 25 rows shown when it has ended.
class ScreenTest : public ::testing::Test, public JobFixture {
 protected:
  void SetUp() override {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    socket_ = "callstats-job-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (socket_.empty()) return;
    // The server leaves its socket file behind: it goes too.
    std::string path = outputOf(tmuxCommand() + "display-message -p '#{socket_path}' 2>/dev/null");
    while (!path.empty() && path.back() == '\n') path.pop_back();
    if (std::system((tmuxCommand() + "kill-server 2>/dev/null").c_str()) != 0) {
      // No server left to kill.
    }
    if (!path.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }

  std::vector<std::string> screenOfRun(const std::string& comspec) {
    const std::filesystem::path root = board().parent_path();
    writeBytes(root / "tmux.conf", "set -g status off\n");
    // The pane stays open after the program: its last screen is read, then the server killed.
    writeBytes(root / "run.sh", "cd '" + board().string() + "' && COMSPEC='" + comspec + "' '" +
                                    CALLSTATS_BINARY + "'; echo $? > '" +
                                    (root / "status").string() + "'; sleep 30\n");
    const std::string tmux = tmuxCommand() + "-f '" + (root / "tmux.conf").string() + "' ";
    EXPECT_EQ(std::system(
                  (tmux + "new-session -d -x 80 -y 25 \"sh '" + (root / "run.sh").string() + "'\"")
                      .c_str()),
              0);
    for (int i = 0; i < 200 && !std::filesystem::exists(root / "status"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::filesystem::exists(root / "status")) << "the run did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    status_ = testing::readBytes(root / "status");
    const std::string shown = outputOf(tmux + "capture-pane -p");
    finalCursor_ = outputOf(tmux + "display-message -p '#{cursor_y},#{cursor_x}'");
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(shown.substr(start, end - start));
    }
    rows.resize(25);
    return rows;
  }

  static void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    testing::writeBytes(path, bytes);
  }

  std::string tmuxCommand() const { return "tmux -L '" + socket_ + "' "; }

  std::string socket_;
  std::string status_;
  std::string finalCursor_;
};

const std::string kConfig = "Night Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n";

// With a COMSPEC that does not clear, the program's own rows are what the screen shows at the end.
TEST_F(ScreenTest, ProgressRowsOfARun) {
  std::string log = "===== Monday 03-11-1991 =====\r\n";
  for (int i = 1; i <= 11; ++i) log += entryLine("07:00", "2", "1200") + "\r\n   Logged off\r\n";
  log += entryLine("09:05", "1", "2400") + "\r\n";
  log += entryLine("09:05", "1", "Locl") + "\r\n";
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", log);
  const auto rows = screenOfRun(recorder().string());
  EXPECT_EQ(status_, "0\n");
  EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
  // The 13th line is 61 characters long; columns 62 to 64 still show the end of the 12th.
  EXPECT_EQ(rows[1], "Processing Call # 13  Call at : 9 : 5  at  0  baud on Node 1  1");
  EXPECT_EQ(rows[2], "PROCESSING COMPLETE - CREATING BULLETIN");
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
}

TEST_F(ScreenTest, CompletionOnRow2WithoutEntries) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", "===== Monday 03-11-1991 =====\r\n   Logged off\r\n");
  const auto rows = screenOfRun(recorder().string());
  EXPECT_EQ(status_, "0\n");
  EXPECT_EQ(rows[0], "Processing CALLERS.LOG");
  EXPECT_EQ(rows[1], "PROCESSING COMPLETE - CREATING BULLETIN");
  EXPECT_EQ(rows[2], "");
}

// With callstats-shell the screen is cleared and the bulletin typed from row 4. A thin wrapper
// notes where the terminal's cursor stands when the TYPE command starts, then hands over.
TEST_F(ScreenTest, BulletinTypedFromRow4AfterCls) {
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", entryLine("14:05", "1", "2400") + "\r\n");
  const std::filesystem::path root = board().parent_path();
  const std::filesystem::path wrapper = root / "shell.sh";
  writeBytes(wrapper, "#!/bin/sh\nif [ \"$2\" != CLS ]; then sleep 0.5; " + tmuxCommand() +
                          "display-message -p -t \"$TMUX_PANE\" '#{cursor_y},#{cursor_x}' > '" +
                          (root / "type-cursor").string() + "'; fi\nexec '" +
                          CALLSTATS_SHELL_BINARY + "' \"$@\"\n");
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);

  const auto rows = screenOfRun(wrapper.string());
  EXPECT_EQ(status_, "0\n");
  // Rows counted from 0: the TYPE command started at row 4, column 1.
  EXPECT_EQ(testing::readBytes(root / "type-cursor"), "3,0\n");
  // 23 lines from row 4 scroll the screen up by two rows: bulletin line k ends on row k + 1.
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "     Call Statistics Graph for Night Owl, representing  1  Calls");
  EXPECT_EQ(
      rows[3], "   \u250c" + [] {
        std::string line;
        for (int i = 0; i < 73; ++i) line += "\u2500";
        return line;
      }() + "\u2510");
  EXPECT_EQ(rows[20],
            "      0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23");
  EXPECT_EQ(rows[22].substr(0, 18), "     Console    : ");
  EXPECT_EQ(rows[23].substr(0, 18), "     2400 Baud  : ");
  EXPECT_EQ(rows[24], "");
  // The program ends with the cursor back at column 1 of row 4.
  EXPECT_EQ(finalCursor_, "3,0\n");
}

// On a terminal the message stays as it is, and the hint (standard error, the same terminal)
// starts on the row below it once the terminal is given back.
TEST_F(ScreenTest, HintStandsBelowTheUnchangedMessage) {
  const auto rows = screenOfRun(recorder().string());  // no CALLPLOT.CFG
  EXPECT_EQ(status_, "53\n");
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "Error 53  at pgm-ctr: 10");
  // The terminal wraps the hint at column 80; the pane's rows come without trailing blanks, so a
  // blank that fell on column 80 of a row is given back before the next row is joined on.
  std::string hint;
  for (int row = 3; row <= 25 && !rows[row - 1].empty(); ++row) {
    if (!hint.empty()) hint.resize(((hint.size() + 79) / 80) * 80, ' ');
    hint += rows[row - 1];
  }
  EXPECT_EQ(hint, "callstats: CALLPLOT.CFG not found in " +
                      std::filesystem::canonical(board()).string() +
                      "; start callstats in the board's folder, or name that folder with -C DIR "
                      "(error 53 at 10; " +
                      testing::kHintReference);
}

// A number as the screen shows it: its sign character, its digits, one trailing blank.
std::string printed(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// Many entries of changing line length: the screen handed to the first command is the one that
// writing every progress line in full gives (each from column 1 over the row, the tail of a longer
// earlier line left standing), and so is the screen at the end.
TEST_F(ScreenTest, HandOverScreenAfterManyEntriesIsEveryLineWrittenInFull) {
  struct Entry {
    const char* time;
    const char* node;
    const char* speed;
    int hour;
    int minute;
    int baud;
  };
  const Entry kinds[] = {{"23:59", "2", "1200", 23, 59, 1200},
                         {"07:05", "1", "Locl", 7, 5, 0},
                         {"14:30", "2", "2400", 14, 30, 2400},
                         {"00:00", "1", "300 ", 0, 0, 300}};
  std::string log;
  std::string row2;
  for (int call = 1; call <= 30000; ++call) {
    const Entry& e = kinds[(call * 7 + call / 3) % 4];
    log += entryLine(e.time, e.node, e.speed) + "\r\n";
    const std::string line = "Processing Call #" + printed(call) + " " +
                             "Call at :" + printed(e.hour) + ":" + printed(e.minute) + " at " +
                             printed(e.baud) + " baud on Node" + printed(e.node[0] - '0');
    if (line.size() > row2.size()) row2.resize(line.size(), ' ');
    row2.replace(0, line.size(), line);
  }
  while (row2.back() == ' ') row2.pop_back();
  write("CALLPLOT.CFG", kConfig);
  write("CALLERS.LOG", log);
  const std::filesystem::path root = board().parent_path();
  const std::filesystem::path capture = root / "capture.sh";
  writeBytes(capture, "#!/bin/sh\nif [ \"$2\" = CLS ]; then " + tmuxCommand() +
                          "capture-pane -p -t \"$TMUX_PANE\" > '" + (root / "at-cls").string() +
                          "'; fi\n");
  std::filesystem::permissions(capture, std::filesystem::perms::owner_all);

  const auto rows = screenOfRun(capture.string());
  EXPECT_EQ(status_, "0\n");
  std::vector<std::string> expected(25);
  expected[0] = "Processing CALLERS.LOG";
  expected[1] = row2;
  expected[2] = "PROCESSING COMPLETE - CREATING BULLETIN";
  std::vector<std::string> atCls;
  const std::string shown = testing::readBytes(root / "at-cls");
  std::size_t start = 0;
  for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
    atCls.push_back(shown.substr(start, end - start));
  }
  atCls.resize(25);
  EXPECT_EQ(atCls, expected);
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(finalCursor_, "3,0\n");
}

}  // namespace
}  // namespace callstats
