#include "textio/terminal/terminal_win32.h"

#include <gtest/gtest.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "textio/console/console.h"
#include "textio/core/locations.h"
#include "textio/terminal/vt_screen.h"
#include "textio/terminal/windows_screen_win32.h"

namespace callstats {
namespace {

constexpr Location kAnyLoc = loc::kProgressCursor;

// Handles the fake tells apart; none of them is a real handle.
const OsHandle kScreenBuffer = reinterpret_cast<OsHandle>(0x101);
const OsHandle kKeyboard = reinterpret_cast<OsHandle>(0x102);
const OsHandle kFile = reinterpret_cast<OsHandle>(0x103);
const OsHandle kNoHandle = INVALID_HANDLE_VALUE;

constexpr uint32_t kFoundMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
constexpr uint32_t kFramedMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;

std::string utf8Of(const std::wstring& wide) {
  std::string out;
  for (const wchar_t w : wide) {
    const auto c = static_cast<unsigned>(w);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A console screen buffer of 120 columns and 300 rows, its keyboard and a file, as far as the
// port and the screens see them. What they do lands in `stream`: the bytes written, and "<...>"
// markers for the other calls.
class FakeConsole : public ConsoleCalls {
 public:
  static constexpr int kBufferColumns = 120;
  static constexpr int kBufferRows = 300;

  FakeConsole() : cells(kBufferRows, std::wstring(kBufferColumns, L'.')) {}

  bool getMode(OsHandle handle, uint32_t& value) override {
    if (handle == kScreenBuffer) value = mode;
    if (handle == kKeyboard) value = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT;
    return handle == kScreenBuffer || (handle == kKeyboard && keyboardIsConsole);
  }
  bool setMode(OsHandle handle, uint32_t value) override {
    if (handle != kScreenBuffer) return false;
    if ((value & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 && !takesVtMode) return false;
    if (value != mode) mark("mode " + hex(value));
    mode = value;
    return true;
  }
  unsigned outputCodePage() override { return codePage; }
  bool setOutputCodePage(unsigned value) override {
    if (value != codePage) mark("code page " + std::to_string(value));
    codePage = value;
    return true;
  }
  bool getCursorShape(OsHandle, CursorShape& shape) override {
    shape = cursor;
    return true;
  }
  bool setCursorShape(OsHandle, const CursorShape& shape) override {
    mark("cursor " + std::to_string(shape.size) + (shape.visible ? " shown" : " hidden"));
    cursor = shape;
    return true;
  }
  bool getWindow(OsHandle handle, ConsoleWindow& value) override {
    if (handle != kScreenBuffer) return false;
    value = {window, cursorColumn, cursorRow};
    return true;
  }
  bool setCursorPosition(OsHandle, int16_t column, int16_t row) override {
    mark("at " + std::to_string(row) + "," + std::to_string(column));
    cursorColumn = column;
    cursorRow = row;
    return true;
  }
  bool writeCells(OsHandle, int16_t row, int16_t column, const wchar_t* glyphs, std::size_t count,
                  uint16_t attribute) override {
    const std::wstring text(glyphs, count);
    mark("cells " + std::to_string(row) + "," + std::to_string(column) + " " + utf8Of(text) +
         (attribute == 7 ? "" : " attribute " + std::to_string(attribute)));
    cells[row].replace(static_cast<std::size_t>(column), count, text);
    return true;
  }
  bool scrollUp(OsHandle, const CellRect& area, int rows, uint16_t) override {
    mark("scroll " + std::to_string(area.top) + "-" + std::to_string(area.bottom) + "," +
         std::to_string(area.left) + "-" + std::to_string(area.right) + " by " +
         std::to_string(rows));
    const auto width = static_cast<std::size_t>(area.columns());
    for (int row = area.top; row <= area.bottom; ++row) {
      const int from = row + rows;
      const std::wstring moved =
          from <= area.bottom ? cells[from].substr(static_cast<std::size_t>(area.left), width)
                              : std::wstring(width, L' ');
      cells[row].replace(static_cast<std::size_t>(area.left), width, moved);
    }
    return true;
  }
  bool vtSequencesTakeEffect() override { return processesVt; }
  bool write(OsHandle handle, const char* data, uint32_t length, uint32_t& written) override {
    pieces.push_back({handle, length});
    if (failWrites > 0) {
      --failWrites;
      return false;
    }
    written = shortWrites ? (length + 1) / 2 : length;
    stream.append(data, written);
    return true;
  }
  void flushInput(OsHandle handle) override { mark(handle == kKeyboard ? "keys dropped" : "?"); }
  bool setControlHandler(bool add) override {
    mark(add ? "handler on" : "handler off");
    handlerOn = add;
    return true;
  }
  uint64_t milliseconds() override { return now; }
  void sleep(uint32_t milliseconds) override {
    sleptFor += milliseconds;
    if (sleepsForReal) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void exitProcess(uint32_t status) override {
    mark("exit " + hex(status));
    exitStatus = status;
  }

  void mark(const std::string& what) { stream += "<" + what + ">"; }
  static std::string hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
    return text;
  }
  std::string take() { return std::exchange(stream, {}); }
  /// Buffer row `row` from column `left` on, `count` cells, in UTF-8.
  std::string shows(int row, int left, int count) const {
    return utf8Of(
        cells[row].substr(static_cast<std::size_t>(left), static_cast<std::size_t>(count)));
  }

  uint32_t mode = kFoundMode;
  bool takesVtMode = true;
  bool processesVt = true;
  bool keyboardIsConsole = true;
  unsigned codePage = 850;
  CursorShape cursor{13, true};
  CellRect window{0, 100, 79, 124};  // the window shows rows 100 to 124 of the buffer
  int16_t cursorColumn = 0;
  int16_t cursorRow = 100;
  int failWrites = 0;
  bool shortWrites = false;
  uint64_t now = 1'000'000;
  bool handlerOn = false;
  bool sleepsForReal = true;  // a little, so that the program's line gets to run meanwhile
  std::atomic<uint32_t> sleptFor{0};
  uint32_t exitStatus = 0;
  std::vector<std::pair<OsHandle, uint32_t>> pieces;
  std::vector<std::wstring> cells;
  std::string stream;
};

bool control(uint32_t event) { return WindowsTerminalPort::handleControlEvent(event); }

// The take-over of the VT screen: attribute reset, cursor hidden, display cleared, the region.
constexpr std::string_view kTakeOverBytes = "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[1;24r";

std::string framedSettings() {
  return "<mode " + FakeConsole::hex(kFramedMode) + "><code page 437>";
}
std::string foundSettings() { return "<cursor 13 shown><mode 3><code page 850>"; }

// Which back-end standard output gets, its width and where its cursor starts; the console's
// settings are as found afterwards and nothing is written.
TEST(WindowsScreenTest, StandardOutputChoosesTheBackEnd) {
  using Kind = WindowsScreen::Kind;
  struct Case {
    const char* what;
    OsHandle output;
    bool takesVtMode;
    bool processesVt;
    Kind kind;
    int16_t width;
    CursorPosition start;
  };
  const Case cases[] = {
      {"a console with VT", kScreenBuffer, true, true, Kind::kVtFrames, 100, {4, 8}},
      {"VT taken, not processed", kScreenBuffer, true, false, Kind::kConsoleCells, 100, {4, 8}},
      {"a console without VT", kScreenBuffer, false, false, Kind::kConsoleCells, 100, {4, 8}},
      {"a file", kFile, true, true, Kind::kLog, 80, {1, 1}},
      {"no standard output", kNoHandle, true, true, Kind::kLog, 80, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsole fake;
    fake.takesVtMode = c.takesVtMode;
    fake.processesVt = c.processesVt;
    fake.window = {10, 100, 109, 124};
    fake.cursorColumn = 17;
    fake.cursorRow = 103;
    WindowsScreen screen(fake, c.output, kKeyboard);
    EXPECT_EQ(screen.kind(), c.kind);
    EXPECT_EQ(screen.width(), c.width);
    EXPECT_EQ(screen.startCursor(), c.start);
    EXPECT_EQ(fake.mode, kFoundMode);
    EXPECT_EQ(fake.codePage, 850u);
    fake.take();  // the tried mode
    screen.start();
    EXPECT_EQ(fake.take(), "<handler on>");
  }
}

// A cursor below row 25 of a tall window or right of column W starts the console at its edge.
TEST(WindowsScreenTest, StartCursorStaysOnTheConsolesScreen) {
  FakeConsole fake;
  fake.window = {0, 0, 79, 49};
  fake.cursorColumn = 79;
  fake.cursorRow = 40;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  EXPECT_EQ(screen.startCursor(), (CursorPosition{25, 80}));
}

// The whole life of a framed console: left as found until the first clear, then VT frames in code
// page 437, its bytes as they are; the settings as found around a command and at the end, after
// the bytes that show the cursor at the console's cursor.
TEST(WindowsScreenTest, FramedConsoleSettingsAroundTheRun) {
  FakeConsole fake;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  fake.take();
  screen.start();
  EXPECT_EQ(fake.take(), "<handler on>");
  {
    Console console(screen.backend(), screen.width(), screen.startCursor());
    console.clearScreen();
    EXPECT_EQ(fake.take(), framedSettings()) << "the frames wait for the timer";
    console.showText("\xC9\xCD\xBB Caf\x82 \x01\x7F\xDB");
    fake.now += 50;
    console.showText("!");  // a screen change polls: the frame is due
    EXPECT_EQ(fake.take(), std::string(kTakeOverBytes) + "\x1b[1H\xC9\xCD\xBB Caf\x82 o^\xDB!");
    console.showLineEnd();
    // The command gets the mode and the cursor as found, and code page 437 for the bulletin.
    screen.backend().beforeCommand(console);
    EXPECT_EQ(fake.take(), "\x1b[r\x1b[2H\x1b[?25h<cursor 13 shown><mode 3>");
    EXPECT_EQ(fake.codePage, 437u);
    screen.backend().afterCommand();
    EXPECT_EQ(fake.take(), "<mode " + FakeConsole::hex(kFramedMode) + ">");
    console.showText("x");
    screen.backend().finish(console);
    EXPECT_EQ(fake.take(), std::string(VtScreen::kTakeBack) + "\x1b[2Hx\x1b[r\x1b[2;2H\x1b[?25h" +
                               foundSettings() + "<handler off>");
  }
  EXPECT_EQ(fake.mode, kFoundMode);
  EXPECT_EQ(fake.codePage, 850u);
  EXPECT_EQ(fake.cursor.size, 13u);
}

// The frames' mode is the mode found with VT processing and processed output on and the wrap
// off; every other setting of the console stays.
TEST(WindowsScreenTest, FramedModeKeepsTheRestOfTheModeFound) {
  struct Case {
    uint32_t found;
    uint32_t framed;
  };
  const Case cases[] = {
      {kFoundMode, kFramedMode},
      {ENABLE_PROCESSED_OUTPUT, kFramedMode},
      {kFramedMode | ENABLE_WRAP_AT_EOL_OUTPUT | DISABLE_NEWLINE_AUTO_RETURN, kFramedMode},
      {kFoundMode | ENABLE_LVB_GRID_WORLDWIDE, kFramedMode | ENABLE_LVB_GRID_WORLDWIDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    FakeConsole fake;
    fake.mode = c.found;
    WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
    screen.start();
    Console console(screen.backend(), screen.width(), screen.startCursor());
    console.clearScreen();
    EXPECT_EQ(fake.mode, c.framed);
    screen.backend().finish(console);
    EXPECT_EQ(fake.mode, c.found);
  }
}

// A file gets the plain log exactly as on Linux: UTF-8 lines ended by a line feed, at the
// hand-overs. No console setting is touched.
TEST(WindowsScreenTest, FileGetsThePlainLogInUtf8) {
  FakeConsole fake;
  WindowsScreen screen(fake, kFile, kKeyboard);
  screen.start();
  fake.take();
  Console console(screen.backend(), screen.width(), screen.startCursor());
  console.clearScreen();
  console.showText("Processing C:\\BBS\\CALLERS.LOG");
  console.showLineEnd();
  console.showText("\xC9\xCD Caf\x82");
  screen.backend().beforeCommand(console);
  screen.backend().afterCommand();
  screen.backend().finish(console);
  EXPECT_EQ(fake.take(),
            "Processing C:\\BBS\\CALLERS.LOG\n\xE2\x95\x94\xE2\x95\x90 Caf\xC3\xA9\n<handler off>");
  EXPECT_EQ(fake.mode, kFoundMode);
}

// The frame timer is a look at the clock at each poll: queued bytes go at the first poll 50 ms
// after the last frame, never before, and a window of a new size repaints at that frame.
TEST(WindowsTerminalPortTest, FramesGoAtThePollAfter50MillisecondsAndANewSizeRepaints) {
  FakeConsole fake;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  screen.start();
  Console console(screen.backend(), screen.width(), screen.startCursor());
  console.clearScreen();
  fake.now += 50;
  screen.backend().poll();
  fake.take();
  console.moveCursor(3, 1, kAnyLoc);
  console.showText("Calls: 17");
  fake.now += 49;
  screen.backend().poll();
  EXPECT_EQ(fake.take(), "") << "sent before the frame was due";
  fake.now += 1;
  screen.backend().poll();
  EXPECT_EQ(fake.take(), "\x1b[3HCalls: 17");
  fake.now += 100;
  screen.backend().poll();
  EXPECT_EQ(fake.take(), "") << "nothing changed";
  fake.window = {0, 100, 59, 119};  // 60 columns, 20 rows
  fake.now += 50;
  screen.backend().poll();
  // The region does not fit 20 rows: the display is cleared and drawn again within 60 columns.
  EXPECT_EQ(fake.take(), "\x1b[0m\x1b[?25l\x1b[r\x1b[H\x1b[2J\x1b[3HCalls: 17");
  screen.backend().finish(console);
}

// Ctrl+C and Ctrl+Break are break requests from the start to the end, each taken once, also when
// a poll came between the press and the break test; one pressed during a command is the
// command's. The handler only notes them: nothing is written from it.
TEST(WindowsTerminalPortTest, BreakKeysAreBreakRequestsWhileTheProgramRuns) {
  FakeConsole fake;
  WindowsTerminalPort port(fake, kScreenBuffer, kKeyboard, ConsoleSettings{kFramedMode, 437});
  EXPECT_FALSE(port.takeBreakRequest());
  port.start();
  ASSERT_TRUE(fake.handlerOn);
  EXPECT_EQ(*port.requestFlag(), 0);
  for (DWORD key : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(control(key));
    EXPECT_NE(*port.requestFlag(), 0);
    EXPECT_TRUE(port.takeBreakRequest());
    EXPECT_FALSE(port.takeBreakRequest());
  }
  port.takeOver();
  fake.take();
  port.write("progress");
  EXPECT_TRUE(control(CTRL_C_EVENT));
  EXPECT_EQ(fake.take(), "");
  fake.now += 50;
  port.poll();  // a frame: the break stays noted
  EXPECT_EQ(fake.take(), "progress");
  EXPECT_NE(*port.requestFlag(), 0);
  EXPECT_TRUE(port.takeBreakRequest());
  port.poll();
  EXPECT_EQ(*port.requestFlag(), 0);
  EXPECT_FALSE(port.takeBreakRequest());

  port.handOver();
  EXPECT_TRUE(control(CTRL_C_EVENT));  // still swallowed: the command gets its own
  port.takeBack();
  EXPECT_FALSE(port.takeBreakRequest());
  port.release();
  EXPECT_FALSE(fake.handlerOn);
}

// The program ends while a command runs (its launcher failed and the run goes on to its end):
// the code page the command got goes back to the one found, once; a console found in code page
// 437 is never set.
TEST(WindowsTerminalPortTest, AnEndDuringACommandPutsTheCodePageBack) {
  for (const unsigned found : {850u, 437u}) {
    SCOPED_TRACE(found);
    FakeConsole fake;
    fake.codePage = found;
    WindowsTerminalPort port(fake, kScreenBuffer, kKeyboard, ConsoleSettings{kFramedMode, 437});
    port.start();
    port.takeOver();
    port.handOver();
    EXPECT_EQ(fake.codePage, 437u);
    fake.take();
    port.release();
    EXPECT_EQ(fake.codePage, found);
    EXPECT_EQ(fake.take(), found == 437u ? "<handler off>" : "<code page 850><handler off>");
  }
}

// A close (log-off, shutdown) while the program has the console: the handler notes it and waits;
// the program's next poll gives the console back (the changes, the cursor at the console's
// cursor, the settings as found) and ends the process. Before the take-over and during a command
// the system's own handling ends it.
TEST(WindowsTerminalPortTest, CloseEventGivesTheConsoleBackAtThePoll) {
  for (DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    FakeConsole fake;
    WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
    screen.start();
    ASSERT_TRUE(fake.handlerOn);
    EXPECT_FALSE(control(event)) << "before the take-over";
    Console console(screen.backend(), screen.width(), screen.startCursor());
    console.clearScreen();
    console.showText("Processing");
    fake.take();

    bool handled = false;
    std::thread system([&] { handled = control(event); });
    while (*screen.backend().breakRequestFlag() == 0) std::this_thread::yield();
    EXPECT_EQ(fake.take(), "") << "written by the handler";
    screen.backend().poll();
    system.join();
    EXPECT_TRUE(handled);
    EXPECT_EQ(fake.take(), std::string(kTakeOverBytes) +
                               "\x1b[1HProcessing\x1b[r\x1b[1;11H\x1b[?25h" + foundSettings() +
                               "<handler off><exit C000013A>");
    EXPECT_EQ(fake.exitStatus, kControlEventExit);
    EXPECT_LT(fake.sleptFor, kEndEventWaitMilliseconds);
  }

  FakeConsole fake;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  screen.start();
  Console console(screen.backend(), screen.width(), screen.startCursor());
  console.clearScreen();
  screen.backend().beforeCommand(console);
  EXPECT_FALSE(control(CTRL_CLOSE_EVENT)) << "during a command";
  screen.backend().afterCommand();
  screen.backend().finish(console);
}

// A close that comes after the last poll ends the process at the end, once the console is as
// found; a handler whose program never gets to poll gives up after its wait.
TEST(WindowsTerminalPortTest, CloseAfterTheLastPollEndsTheProcessAtTheEnd) {
  FakeConsole fake;
  WindowsTerminalPort port(fake, kScreenBuffer, kKeyboard, ConsoleSettings{kFramedMode, 437});
  port.start();
  port.takeOver();
  bool handled = false;
  std::thread system([&] { handled = control(CTRL_CLOSE_EVENT); });
  while (*port.requestFlag() == 0) std::this_thread::yield();
  fake.take();
  port.release();
  system.join();
  EXPECT_TRUE(handled);
  EXPECT_EQ(fake.take(), foundSettings() + "<handler off><exit C000013A>");

  FakeConsole stuck;
  stuck.sleepsForReal = false;
  WindowsTerminalPort stuckPort(stuck, kScreenBuffer, kKeyboard, ConsoleSettings{kFramedMode, 437});
  stuckPort.start();
  stuckPort.takeOver();
  EXPECT_TRUE(control(CTRL_CLOSE_EVENT));
  EXPECT_GE(stuck.sleptFor, kEndEventWaitMilliseconds);
  stuckPort.handOver();  // the end comes before the command
  EXPECT_EQ(stuck.exitStatus, kControlEventExit);
}

// Output to a console goes in pieces of at most 16 KiB, whole and in order; a failed write drops
// what was left of that send, and later output still goes; short writes are followed up.
TEST(WindowsTerminalPortTest, WritesArriveWholeInPiecesAndFailuresAreDropped) {
  std::string big;
  for (int i = 0; big.size() < 100'000; ++i) big += std::to_string(i) + ",";
  for (OsHandle output : {kScreenBuffer, kFile}) {
    FakeConsole fake;
    const bool console = output == kScreenBuffer;
    WindowsTerminalPort port(fake, output, kKeyboard,
                             console ? std::optional(ConsoleSettings{}) : std::nullopt);
    port.write(big);
    port.flush();
    EXPECT_EQ(fake.take(), big);
    for (const auto& [handle, length] : fake.pieces) {
      EXPECT_EQ(handle, output);
      EXPECT_LE(length, console ? 16u * 1024 : 64u * 1024);
    }
    fake.pieces.clear();
    fake.failWrites = 1;
    port.write("lost");
    port.flush();
    port.write("kept");
    fake.shortWrites = true;
    port.flush();
    EXPECT_EQ(fake.take(), "kept");
  }
}

// Waiting keys are dropped from a console keyboard only; a redirected standard input is left.
TEST(WindowsTerminalPortTest, DropWaitingKeysEmptiesAConsoleKeyboardOnly) {
  for (bool keyboardIsConsole : {true, false}) {
    FakeConsole fake;
    fake.keyboardIsConsole = keyboardIsConsole;
    WindowsTerminalPort port(fake, kScreenBuffer, kKeyboard, ConsoleSettings{});
    port.dropWaitingKeys();
    EXPECT_EQ(fake.take(), keyboardIsConsole ? "<keys dropped>" : "");
  }
}

// A screen destroyed while it has the console (no finish) still gives it back: the changes, the
// cursor at the console's cursor, the settings as found.
TEST(WindowsScreenTest, DestructorGivesTheConsoleBack) {
  struct Case {
    bool processesVt;
    std::string givenBack;
  };
  const Case cases[] = {
      {true, std::string(kTakeOverBytes) + "\x1b[1Hhalf\x1b[r\x1b[1H\x1b[?25h" + foundSettings()},
      {false, "<cells 100,0 half><at 100,0><cursor 13 shown>"},
  };
  for (const Case& c : cases) {
    FakeConsole fake;
    fake.processesVt = c.processesVt;
    {
      WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
      screen.start();
      {
        Console console(screen.backend(), screen.width(), screen.startCursor());
        console.clearScreen();
        console.showText("half");
      }
      fake.take();
    }
    EXPECT_EQ(fake.take(), c.givenBack + "<handler off>");
  }
}

// A console without VT processing gets its cells written: plain text to its own cursor before
// the first clear; then the window cleared, the cursor hidden, and frames of the cells that
// differ, as the PC's glyphs whatever the code page; the cursor at the console's cursor before a
// command and at the end. What the command left stays where the program does not write again.
TEST(ConsoleCellScreenTest, CellsOfTheWindowAroundTheRun) {
  FakeConsole fake;
  fake.processesVt = false;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  ASSERT_EQ(screen.kind(), WindowsScreen::Kind::kConsoleCells);
  screen.start();
  fake.take();
  Console console(screen.backend(), screen.width(), screen.startCursor());
  console.writeCharacters("\xC9 early");
  console.clearScreen();
  EXPECT_EQ(fake.take(), "\xC9 early<scroll 100-124,0-79 by 25><cursor 13 hidden>");
  console.showText("Processing");
  console.showLineEnd();
  console.showText("\xC9\xCD\x01 Caf\x82");
  EXPECT_EQ(fake.take(), "") << "drawn before the frame was due";
  fake.now += 50;
  screen.backend().poll();
  EXPECT_EQ(fake.take(), "<cells 100,0 Processing><cells 101,0 ╔═☺ Café>");
  EXPECT_EQ(fake.shows(101, 0, 10), "╔═☺ Café  ");

  console.moveCursor(2, 1, kAnyLoc);
  console.showText("\xC9\xCD\x02 Cafe");
  fake.now += 50;
  screen.backend().poll();
  // One run: the cells between the two changes are written again.
  EXPECT_EQ(fake.take(), "<cells 101,2 ☻ Cafe>");

  console.showLineEnd();
  // The command runs with code page 437, so that its TYPE shows the bulletin as the PC does.
  screen.backend().beforeCommand(console);
  EXPECT_EQ(fake.take(), "<at 102,0><cursor 13 shown><code page 437>");
  fake.cells[102].replace(0, 14, L"command output");
  screen.backend().afterCommand();
  EXPECT_EQ(fake.take(), "<cursor 13 hidden>");
  console.showText("x");
  screen.backend().finish(console);
  EXPECT_EQ(fake.take(), "<cells 102,0 x><at 102,1><cursor 13 shown><code page 850><handler off>");
  EXPECT_EQ(fake.shows(102, 0, 14), "xommand output");
  EXPECT_EQ(fake.mode, kFoundMode);
  EXPECT_EQ(fake.codePage, 850u);
}

// Rows 1 to 24 scroll as the buffer's cells, so what a command left there moves with them; row
// 25 stays. A window of a new size is cleared and drawn again within it.
TEST(ConsoleCellScreenTest, ScrollsMoveTheCellsAndANewSizeRepaints) {
  FakeConsole fake;
  fake.processesVt = false;
  WindowsScreen screen(fake, kScreenBuffer, kKeyboard);
  screen.start();
  Console console(screen.backend(), screen.width(), screen.startCursor());
  console.clearScreen();
  console.moveCursor(25, 1, kAnyLoc);
  console.showText("status row 25");
  console.moveCursor(1, 1, kAnyLoc);
  for (int line = 1; line <= 26; ++line) {
    console.showText("line " + std::to_string(line));
    console.showLineEnd();
  }
  console.showText("after");
  screen.backend().beforeCommand(console);
  for (int row = 1; row <= 23; ++row) {
    const std::string line = "line " + std::to_string(row + 3);
    EXPECT_EQ(fake.shows(99 + row, 0, 8), line + std::string(8 - line.size(), ' '));
  }
  EXPECT_EQ(fake.shows(123, 0, 6), "after ");
  EXPECT_EQ(fake.shows(124, 0, 14), "status row 25 ");

  fake.cells[110].replace(0, 4, L"left");
  screen.backend().afterCommand();
  fake.take();
  console.showLineEnd();  // on row 24: a scroll
  fake.now += 50;
  screen.backend().poll();
  EXPECT_EQ(fake.take(), "<scroll 100-123,0-79 by 1>");
  EXPECT_EQ(fake.shows(109, 0, 8), "left 14 ");
  EXPECT_EQ(fake.shows(123, 0, 5), "     ");
  EXPECT_EQ(fake.shows(124, 0, 6), "status");

  console.moveCursor(2, 1, kAnyLoc);
  console.showText("Calls: 17, the line that goes past column 60 of a narrower window");
  fake.window = {0, 100, 59, 119};  // 60 columns, 20 rows
  fake.now += 50;
  screen.backend().poll();
  EXPECT_EQ(fake.take(),
            "<scroll 100-119,0-59 by 20>"
            "<cells 101,0 Calls: 17, the line that goes past column 60 of a narrower w>");
  screen.backend().finish(console);
}

// The system's calls as the fake has them, on a screen buffer of the test's own that is never
// shown: only where the test has a console (ctest under Wine has none: run the test in one).
TEST(SystemConsoleCallsTest, CellsScrollsAndBlanksAsTheFakeHasThem) {
  const HANDLE buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console";
  ConsoleCalls& calls = ConsoleCalls::system();
  const auto shows = [buffer](int16_t row, int16_t column, int16_t count) {
    CHAR_INFO cells[16]{};
    SMALL_RECT region{column, row, static_cast<SHORT>(column + count - 1), row};
    ReadConsoleOutputW(buffer, cells, COORD{count, 1}, COORD{0, 0}, &region);
    std::wstring text;
    for (int16_t i = 0; i < count; ++i) text += cells[i].Char.UnicodeChar;
    return text;
  };
  ASSERT_TRUE(calls.writeCells(buffer, 0, 0, L"abc", 3, 7));
  ASSERT_TRUE(calls.writeCells(buffer, 1, 0,
                               L"\x263A"
                               L"de",
                               3, 7));
  ASSERT_TRUE(calls.writeCells(buffer, 2, 2, L"xy", 2, 7));
  ASSERT_TRUE(calls.writeCells(buffer, 1, 10, L"Z", 1, 7));  // beside the area below
  EXPECT_EQ(shows(1, 0, 3),
            L"\x263A"
            L"de");

  ASSERT_TRUE(calls.scrollUp(buffer, CellRect{0, 0, 9, 2}, 1, 7));
  EXPECT_EQ(shows(0, 0, 4),
            L"\x263A"
            L"de ");
  EXPECT_EQ(shows(1, 0, 4), L"  xy");
  EXPECT_EQ(shows(2, 0, 4), L"    ");
  EXPECT_EQ(shows(1, 10, 1), L"Z") << "outside the area";
  EXPECT_EQ(shows(0, 10, 1), L" ") << "outside the area";

  ASSERT_TRUE(calls.scrollUp(buffer, CellRect{0, 0, 9, 2}, 3, 7));  // the whole area: blanks
  EXPECT_EQ(shows(0, 0, 4), L"    ");
  EXPECT_EQ(shows(1, 0, 4), L"    ");
  EXPECT_EQ(shows(1, 10, 1), L"Z");

  ASSERT_TRUE(calls.setCursorShape(buffer, CursorShape{50, false}));
  CursorShape shape;
  ASSERT_TRUE(calls.getCursorShape(buffer, shape));
  EXPECT_EQ(shape.size, 50u);
  EXPECT_FALSE(shape.visible);
  ASSERT_TRUE(calls.setCursorPosition(buffer, 5, 2));
  ConsoleWindow window;
  ASSERT_TRUE(calls.getWindow(buffer, window));
  EXPECT_EQ(window.cursorColumn, 5);
  EXPECT_EQ(window.cursorRow, 2);
  CloseHandle(buffer);
}

}  // namespace
}  // namespace callstats
