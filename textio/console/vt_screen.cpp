// VT/xterm sequences for the console: the take-over, the frames of changes, the hand-overs.
#include "textio/console/vt_screen.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace callstats {

namespace {

constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kWholeScreenRegion = "\x1b[r";  // homes the cursor
// Five digits give at most 99999, so the sums fit an int before they are cut to 32767.
constexpr int kMaxDigits = 5;

void fence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Takes a reply one byte at a time: ESC, [, 1, 2, ;, 5, R gives row 12, column 5 at the R and
// nothing before it. A byte that does not fit, a sixth digit included, drops the sequence until
// the next ESC.
std::optional<CursorPosition> CursorReportScanner::feed(char c) {
  if (c == '\x1b') {  // a new sequence begins, whatever came before
    state_ = State::kEscape;
    return std::nullopt;
  }
  switch (state_) {
    case State::kIdle:
      return std::nullopt;
    case State::kEscape:
      state_ = c == '[' ? State::kRow : State::kIdle;
      digits_ = 0;
      row_ = 0;
      return std::nullopt;
    case State::kRow:
      if (isDigit(c) && digits_ < kMaxDigits) {
        row_ = row_ * 10 + (c - '0');
        ++digits_;
      } else if (c == ';' && digits_ > 0) {
        state_ = State::kColumn;
        digits_ = 0;
        column_ = 0;
      } else {
        state_ = State::kIdle;
      }
      return std::nullopt;
    case State::kColumn:
      if (isDigit(c) && digits_ < kMaxDigits) {
        column_ = column_ * 10 + (c - '0');
        ++digits_;
        return std::nullopt;
      }
      state_ = State::kIdle;
      // Rows and columns count from 1, so a report with a zero is dropped like a malformed one.
      if (c != 'R' || digits_ == 0 || row_ < 1 || column_ < 1) return std::nullopt;
      return CursorPosition{static_cast<int16_t>(std::min(row_, 32767)),
                            static_cast<int16_t>(std::min(column_, 32767))};
  }
  return std::nullopt;
}

std::optional<CursorPosition> parseCursorReport(std::string_view reply) {
  CursorReportScanner scanner;
  for (char c : reply) {
    if (std::optional<CursorPosition> position = scanner.feed(c)) return position;
  }
  return std::nullopt;
}

VtScreen::VtScreen(TerminalPort& port, int16_t width) : port_(port), frame_(width) {}

// From here to leave, takeFrame refuses and takeRestore renders nothing, so a signal handler never
// reads a half-changed frame. The pair does not nest: the first leave clears the flag.
void VtScreen::enter() {
  busy_ = 1;
  fence();
  // Stopped and continued meanwhile: the shell had the screen, as a command has it.
  if (port_.takeContinued()) frame_.forget();
}

void VtScreen::leave() {
  fence();
  busy_ = 0;
  fence();
}

void VtScreen::queueFrame(std::string_view before, std::string_view after) {
  enter();
  // Queued before leave, so that the timer's handler cannot render and send a newer frame ahead of
  // this one.
  port_.write(frame_.render(before, after));
  leave();
}

void VtScreen::start() {
  queueFrame(kTakeOver, {});
  port_.flush();
}

void VtScreen::sendChanges() { queueFrame({}, {}); }

void VtScreen::cellsWritten(int16_t row, int16_t column, std::string_view chars) {
  enter();
  frame_.put(row, column, chars);
  leave();
  // Comes after leave, because the port may call takeFrame at once and would be refused while
  // busy_ is set.
  port_.changesPending();
}

void VtScreen::scrolled() {
  enter();
  frame_.scroll();
  leave();
  port_.changesPending();
}

void VtScreen::cleared() {
  enter();
  frame_.clear();
  leave();
  port_.changesPending();
}

void VtScreen::beep() { port_.write("\a"); }

std::size_t VtScreen::giveBackSequence(char* out, CursorPosition cursor) {
  char* p = out;
  // The region goes first: resetting it homes the cursor, so the cursor move has to follow.
  std::memcpy(p, kWholeScreenRegion.data(), kWholeScreenRegion.size());
  p += kWholeScreenRegion.size();
  p += VtFrame::cursorTo(p, cursor.row, cursor.column);
  std::memcpy(p, kShowCursor.data(), kShowCursor.size());
  p += kShowCursor.size();
  return static_cast<std::size_t>(p - out);
}

void VtScreen::beforeCommand(const Console& console) {
  char giveBack[32];
  queueFrame({}, {giveBack, giveBackSequence(giveBack, console.cursor())});
  port_.flush();
  port_.handOver();
}

void VtScreen::afterCommand() {
  // The port must own the terminal again before the take-over is queued: the POSIX port arms its
  // send timer only then, and nothing here flushes.
  port_.takeBack();
  // What the command left on the screen stays; the program's cells are drawn again only where it
  // writes them again, and the next cell written positions the cursor.
  enter();
  frame_.forget();
  leave();
  queueFrame(kTakeOver, {});
}

void VtScreen::finish(const Console& console) {
  char giveBack[32];
  queueFrame({}, {giveBack, giveBackSequence(giveBack, console.cursor())});
  port_.flush();
  port_.release();
}

bool VtScreen::takeFrame(std::string_view& bytes) {
  if (busy_ != 0) return false;
  enter();
  bytes = frame_.render();
  leave();
  return true;
}

std::string_view VtScreen::takeRestore(bool mayRender) {
  std::string_view tail = kSignalRestore;
  // The bytes lie in a member because the caller sends them after this call returns, and a signal
  // handler may not allocate.
  if (console_ != nullptr) tail = {restore_, giveBackSequence(restore_, console_->cursor())};
  if (!mayRender || busy_ != 0) return tail;
  enter();
  const std::string_view bytes = frame_.render({}, tail);
  leave();
  return bytes;
}

}  // namespace callstats
