// The console on Windows: buffered output through WriteFile, the console's modes, code page and
// cursor, the console control handler.
#include "textio/terminal/terminal_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "textio/charset/charset_win32.h"
#include "textio/core/write_all.h"

namespace callstats {

namespace {

constexpr uint64_t kFrameIntervalMilliseconds = 50;
// Older consoles refuse a single write of many kilobytes: a console gets its bytes in pieces.
constexpr std::size_t kConsoleWritePiece = 16 * 1024;
constexpr uint32_t kEndWaitSliceMilliseconds = 20;

BOOL WINAPI systemControlHandler(DWORD event) {
  return WindowsTerminalPort::handleControlEvent(event) ? TRUE : FALSE;
}

SMALL_RECT smallRect(const CellRect& r) { return SMALL_RECT{r.left, r.top, r.right, r.bottom}; }

class SystemConsoleCalls final : public ConsoleCalls {
 public:
  bool getMode(OsHandle handle, uint32_t& mode) override {
    DWORD value = 0;
    if (GetConsoleMode(handle, &value) == 0) return false;
    mode = value;
    return true;
  }
  bool setMode(OsHandle handle, uint32_t mode) override {
    return SetConsoleMode(handle, mode) != 0;
  }
  unsigned outputCodePage() override { return GetConsoleOutputCP(); }
  bool setOutputCodePage(unsigned codePage) override { return SetConsoleOutputCP(codePage) != 0; }
  bool getCursorShape(OsHandle output, CursorShape& shape) override {
    CONSOLE_CURSOR_INFO info{};
    if (GetConsoleCursorInfo(output, &info) == 0) return false;
    shape = {info.dwSize, info.bVisible != FALSE};
    return true;
  }
  bool setCursorShape(OsHandle output, const CursorShape& shape) override {
    const CONSOLE_CURSOR_INFO info{shape.size, shape.visible ? TRUE : FALSE};
    return SetConsoleCursorInfo(output, &info) != 0;
  }
  bool getWindow(OsHandle output, ConsoleWindow& window) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info) == 0) return false;
    const SMALL_RECT& w = info.srWindow;
    window = {{w.Left, w.Top, w.Right, w.Bottom}, info.dwCursorPosition.X, info.dwCursorPosition.Y};
    return true;
  }
  bool setCursorPosition(OsHandle output, int16_t column, int16_t row) override {
    return SetConsoleCursorPosition(output, COORD{column, row}) != 0;
  }
  bool writeCells(OsHandle output, int16_t row, int16_t column, const wchar_t* glyphs,
                  std::size_t count, uint16_t attribute) override {
    if (cells_.size() < count) cells_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      cells_[i].Char.UnicodeChar = glyphs[i];
      cells_[i].Attributes = attribute;
    }
    SMALL_RECT region{column, row, static_cast<SHORT>(column + count - 1), row};
    return WriteConsoleOutputW(output, cells_.data(), COORD{static_cast<SHORT>(count), 1},
                               COORD{0, 0}, &region) != 0;
  }
  bool scrollUp(OsHandle output, const CellRect& area, int rows, uint16_t attribute) override {
    if (rows >= area.rows()) return blank(output, area, attribute);
    // The rows below the first `rows` go to the area's top, clipped to the area; what they leave
    // gets the fill. (A source or destination outside the buffer is refused by some consoles.)
    const SMALL_RECT source{area.left, static_cast<SHORT>(area.top + rows), area.right,
                            area.bottom};
    const SMALL_RECT clip = smallRect(area);
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attribute;
    return ScrollConsoleScreenBufferW(output, &source, &clip, COORD{area.left, area.top}, &fill) !=
           0;
  }
  bool vtSequencesTakeEffect() override;
  bool write(OsHandle output, const char* data, uint32_t length, uint32_t& written) override {
    DWORD done = 0;
    const bool ok = WriteFile(output, data, length, &done, nullptr) != 0;
    written = done;
    return ok;
  }
  void flushInput(OsHandle input) override { FlushConsoleInputBuffer(input); }
  bool setControlHandler(bool add) override {
    return SetConsoleCtrlHandler(&systemControlHandler, add ? TRUE : FALSE) != 0;
  }
  uint64_t milliseconds() override { return GetTickCount64(); }
  void sleep(uint32_t milliseconds) override { Sleep(milliseconds); }
  void exitProcess(uint32_t status) override { ExitProcess(status); }

 private:
  // Every cell of `area` a blank with `attribute`, row by row.
  static bool blank(OsHandle output, const CellRect& area, uint16_t attribute) {
    bool ok = true;
    const auto columns = static_cast<DWORD>(area.columns());
    for (SHORT row = area.top; row <= area.bottom; ++row) {
      DWORD done = 0;
      ok = FillConsoleOutputCharacterW(output, L' ', columns, COORD{area.left, row}, &done) != 0 &&
           FillConsoleOutputAttribute(output, attribute, columns, COORD{area.left, row}, &done) !=
               0 &&
           ok;
    }
    return ok;
  }

  std::vector<CHAR_INFO> cells_;  // the row being written, kept for the next one
};

bool SystemConsoleCalls::vtSequencesTakeEffect() {
  const HANDLE probe =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  // A cursor position sequence moves the cursor there; written as characters, it moves it on.
  constexpr char kToRow3Column5[] = "\x1b[3;5H";
  DWORD mode = 0;
  DWORD written = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const bool moved =
      GetConsoleMode(probe, &mode) != 0 && SetConsoleMode(probe, vtOutputMode(mode)) != 0 &&
      WriteFile(probe, kToRow3Column5, sizeof kToRow3Column5 - 1, &written, nullptr) != 0 &&
      GetConsoleScreenBufferInfo(probe, &info) != 0 && info.dwCursorPosition.X == 4 &&
      info.dwCursorPosition.Y == 2;
  CloseHandle(probe);
  return moved;
}

// What the console control handler noted; it sets these and nothing else, `poll` acts on them.
// The handler runs on a thread of the system's; each flag is one aligned word that one side
// writes and the other reads. A process has one set of control handlers, so the flags are the
// process's too.
struct PendingEvents {
  volatile std::sig_atomic_t any = 0;  // set with every other flag
  volatile std::sig_atomic_t breakKey = 0;
  volatile std::sig_atomic_t end = 0;    // an EndState
  volatile std::sig_atomic_t owned = 0;  // the console is taken over: an end event waits
  ConsoleCalls* calls = nullptr;         // the started port's, for the handler's wait
};
PendingEvents pending;

enum EndState : int { kNoEnd = 0, kEndAsked = 1, kGivenBack = 2 };

// A close, log-off or shutdown event waits here while the program's line gives the console back
// and ends the process; the system ends it anyway a few seconds after a close.
void waitForGiveBack() {
  for (uint32_t waited = 0; pending.end != kGivenBack && waited < kEndEventWaitMilliseconds;
       waited += kEndWaitSliceMilliseconds) {
    pending.calls->sleep(kEndWaitSliceMilliseconds);
  }
}

}  // namespace

bool isConsole(ConsoleCalls& calls, OsHandle handle) {
  uint32_t mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && calls.getMode(handle, mode);
}

ConsoleCalls& ConsoleCalls::system() {
  static SystemConsoleCalls calls;
  return calls;
}

uint32_t vtOutputMode(uint32_t found) {
  const uint32_t mode = found | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  return mode & ~static_cast<uint32_t>(ENABLE_WRAP_AT_EOL_OUTPUT | DISABLE_NEWLINE_AUTO_RETURN);
}

bool WindowsTerminalPort::handleControlEvent(uint32_t event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      pending.breakKey = 1;
      pending.any = 1;
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Before the take-over, during a command and after the end the console is as found: the
      // system's own handling ends the process.
      if (pending.owned == 0) return false;
      pending.end = kEndAsked;
      pending.any = 1;
      waitForGiveBack();
      return true;
    default:
      return false;
  }
}

WindowsTerminalPort::WindowsTerminalPort(ConsoleCalls& calls, OsHandle output, OsHandle input,
                                         std::optional<ConsoleSettings> settings)
    : calls_(calls),
      output_(output),
      input_(input),
      console_(settings.has_value()),
      inputIsConsole_(isConsole(calls, input)),
      settings_(settings.value_or(ConsoleSettings{})) {
  if (!console_) return;
  haveMode_ = calls_.getMode(output_, originalMode_);
  originalCodePage_ = calls_.outputCodePage();  // 0 when it cannot be had
  haveCursor_ = calls_.getCursorShape(output_, originalCursor_);
}

WindowsTerminalPort::~WindowsTerminalPort() { endPort(); }

void WindowsTerminalPort::start(FrameSource* frames) {
  if (state_ != kIdle) return;
  frames_ = frames;
  pending.any = 0;
  pending.breakKey = 0;
  pending.end = kNoEnd;
  pending.owned = 0;
  pending.calls = &calls_;
  calls_.setControlHandler(true);
  state_ = kStarted;
}

void WindowsTerminalPort::poll() {
  if (state_ != kOwned) return;
  if (pending.any != 0) {
    pending.any = 0;
    // A break stays noted, and the flag raised, until the break test takes it.
    if (pending.breakKey != 0) pending.any = 1;
    if (pending.end != kNoEnd) {
      endByEvent();
      return;
    }
  }
  const uint64_t now = calls_.milliseconds();
  if (now - lastFrame_ < kFrameIntervalMilliseconds) return;
  lastFrame_ = now;
  // The console has no signal for a new window size: each frame looks.
  const std::optional<TerminalSize> size = this->size();
  if (size != shownSize_) {
    shownSize_ = size;
    if (frames_ != nullptr && size) frames_->repaint(*size);
  }
  sendFrame();
}

void WindowsTerminalPort::takeOver() {
  if (state_ != kStarted) return;
  pending.owned = 1;  // first, so that no end event finds the settings changed without it
  applyProgramSettings();
  state_ = kOwned;
  lastFrame_ = calls_.milliseconds();
  shownSize_ = size();
}

void WindowsTerminalPort::handOver() {
  flush();
  if (state_ != kOwned) return;
  if (pending.end != kNoEnd) {  // an end asked for before the command comes first
    endByEvent();
    return;
  }
  applyOriginalSettings(kCommandCodePage);
  pending.owned = 0;
  state_ = kHandedOver;
}

void WindowsTerminalPort::takeBack() {
  if (state_ != kHandedOver) return;
  pending.breakKey = 0;  // a break during the command was the command's
  pending.owned = 1;
  applyProgramSettings();
  state_ = kOwned;
  lastFrame_ = calls_.milliseconds();
  shownSize_ = size();
}

void WindowsTerminalPort::release() {
  flush();
  if (state_ == kIdle || state_ == kReleased) return;
  const bool ended = state_ == kOwned && pending.end != kNoEnd;
  if (state_ == kOwned) applyOriginalSettings(originalCodePage_);
  if (state_ == kHandedOver) setCodePage(originalCodePage_);
  pending.owned = 0;
  calls_.setControlHandler(false);
  state_ = kReleased;
  // An end event that came after the last poll still ends the program as the event would, once
  // the console is as it was found.
  if (ended) {
    calls_.exitProcess(kControlEventExit);
    pending.end = kGivenBack;  // a test's exit returns: the waiting handler goes on
  }
}

bool WindowsTerminalPort::takeBreakRequest() {
  if (pending.any == 0) return false;  // the common case: one load
  poll();
  if (pending.breakKey == 0) return false;
  pending.breakKey = 0;
  return true;
}

const volatile std::sig_atomic_t* WindowsTerminalPort::requestFlag() const { return &pending.any; }

void WindowsTerminalPort::dropWaitingKeys() {
  if (inputIsConsole_) calls_.flushInput(input_);
}

std::optional<TerminalSize> WindowsTerminalPort::size() const {
  ConsoleWindow window;
  if (!console_ || !calls_.getWindow(output_, window)) return std::nullopt;
  if (window.window.rows() <= 0 || window.window.columns() <= 0) return std::nullopt;
  return TerminalSize{window.window.rows(), window.window.columns()};
}

void WindowsTerminalPort::giveBack() {
  sendRestore(false);
  applyOriginalSettings(originalCodePage_);
}

void WindowsTerminalPort::endByEvent() {
  giveBack();
  pending.owned = 0;
  calls_.setControlHandler(false);
  state_ = kReleased;
  calls_.exitProcess(kControlEventExit);
  pending.end = kGivenBack;  // a test's exit returns: the waiting handler goes on
}

WriteStep WindowsTerminalPort::writeSome(std::string_view bytes) {
  const std::size_t piece = console_ ? kConsoleWritePiece : kBufferCapacity;
  uint32_t written = 0;
  const auto n = static_cast<uint32_t>(std::min(bytes.size(), piece));
  return WriteStep{calls_.write(output_, bytes.data(), n, written) ? written : 0};
}

void WindowsTerminalPort::applyProgramSettings() {
  if (!console_) return;
  if (haveMode_ && settings_.outputMode != 0) calls_.setMode(output_, settings_.outputMode);
  setCodePage(settings_.outputCodePage);
}

void WindowsTerminalPort::applyOriginalSettings(unsigned codePage) {
  if (!console_) return;
  // The cursor first: its shape and visibility as found, whatever the screen did with it.
  if (haveCursor_) calls_.setCursorShape(output_, originalCursor_);
  if (haveMode_ && settings_.outputMode != 0) calls_.setMode(output_, originalMode_);
  setCodePage(codePage);
}

// Sets the console's output code page (0: leaves it), where the port could learn the one found;
// one never changed is not set again.
void WindowsTerminalPort::setCodePage(unsigned codePage) {
  if (!console_ || originalCodePage_ == 0 || codePage == 0) return;
  if (codePage_ == 0 && codePage == originalCodePage_) return;
  calls_.setOutputCodePage(codePage);
  codePage_ = codePage;
}

}  // namespace callstats
