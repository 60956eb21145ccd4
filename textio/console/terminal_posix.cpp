// The terminal on a POSIX system: buffered output to a descriptor, termios modes, the signals.
#include "textio/console/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "textio/console/plain_log_screen.h"
#include "textio/console/vt_screen.h"

namespace callstats {

namespace {

constexpr std::size_t kBufferCapacity = 64 * 1024;
constexpr suseconds_t kFlushDelayMicroseconds = 50'000;

// The signals the port handles while started (SIGPIPE is ignored instead).
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGALRM};
constexpr int kSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
constexpr int kPipeSlot = kSignalCount;  // saved_ slot of SIGPIPE

// The started port; the handlers serve it.
std::atomic<PosixTerminalPort*> activePort{nullptr};
static_assert(std::atomic<PosixTerminalPort*>::is_always_lock_free);

void handleSignal(int signal) {
  const int savedErrno = errno;
  if (PosixTerminalPort* port = activePort.load(std::memory_order_relaxed)) port->onSignal(signal);
  errno = savedErrno;
}

// Ends or stops the program by `signal` with its default action; back here after a stop.
void actByDefault(int signal) {
  struct sigaction byDefault {};
  struct sigaction previous {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, &previous);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the signal acts here
  sigaction(signal, &previous, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);  // blocked again until the handler returns
}

void fence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

}  // namespace

PosixTerminalPort::PosixTerminalPort(int outputFd, int terminalFd, WriteCall writeCall)
    : outputFd_(outputFd),
      terminalFd_(terminalFd),
      writeCall_(writeCall != nullptr ? writeCall : &::write),
      buffer_(new char[kBufferCapacity]) {
  if (terminalFd_ >= 0 && tcgetattr(terminalFd_, &originalModes_) == 0) {
    haveModes_ = true;
    programModes_ = originalModes_;
    // Typed keys (and "^C") never show; input is taken key by key. The keyboard's signals stay.
    programModes_.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    programModes_.c_cc[VMIN] = 1;
    programModes_.c_cc[VTIME] = 0;
  }
}

PosixTerminalPort::~PosixTerminalPort() {
  if (owning()) {
    release();
  } else {
    flush();
  }
}

void PosixTerminalPort::start(FrameSource* frames) {
  if (owning()) return;
  frames_ = frames;
  applyProgramModes();
  state_ = kOwned;
  installHandlers();
}

void PosixTerminalPort::write(std::string_view bytes) {
  if (bytes.empty()) return;
  inWrite_ = 1;
  fence();
  while (!bytes.empty()) {
    if (used_ == kBufferCapacity) sendBuffered();
    const std::size_t n = std::min(bytes.size(), kBufferCapacity - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
  if (state_ == kOwned && timerArmed_ == 0) {
    timerArmed_ = 1;
    armTimer();
  }
  fence();
  inWrite_ = 0;
  fence();
  if (flushDue_ != 0) {
    // The timer ran out meanwhile: the queued bytes go now, and the frame source's changes
    // unless it is the one writing (then it has just rendered them).
    flushDue_ = 0;
    sendFrameNow();
  }
}

void PosixTerminalPort::flush() {
  inWrite_ = 1;
  fence();
  sendBuffered();
  fence();
  inWrite_ = 0;
}

void PosixTerminalPort::changesPending() {
  if (state_ != kOwned) return;  // before start and during a command: sent at the hand-over
  if (flushDue_ != 0) {
    // The timer ran out while the screen was busy: its frame goes now.
    flushDue_ = 0;
    sendFrameNow();
  } else if (timerArmed_ == 0) {
    timerArmed_ = 1;
    armTimer();
  }
}

void PosixTerminalPort::sendFrameNow() {
  inWrite_ = 1;
  fence();
  sendBuffered();
  std::string_view frame;
  if (frames_ != nullptr && frames_->takeFrame(frame)) sendAll(frame.data(), frame.size());
  fence();
  inWrite_ = 0;
  fence();
}

void PosixTerminalPort::handOver() {
  flush();
  disarmTimer();
  applyOriginalModes();
  state_ = kHandedOver;
}

void PosixTerminalPort::takeBack() {
  if (state_ != kHandedOver) return;
  applyProgramModes();
  state_ = kOwned;
}

void PosixTerminalPort::release() {
  flush();
  if (!owning()) return;
  disarmTimer();
  applyOriginalModes();
  removeHandlers();
  state_ = kReleased;
}

bool PosixTerminalPort::takeBreakRequest() {
  if (breakRequests_ == 0) return false;
  breakRequests_ = 0;
  return true;
}

bool PosixTerminalPort::takeContinued() {
  if (continued_ == 0) return false;
  continued_ = 0;
  return true;
}

void PosixTerminalPort::dropWaitingKeys() {
  if (terminalFd_ >= 0) tcflush(terminalFd_, TCIFLUSH);
}

void PosixTerminalPort::onSignal(int signal) {
  switch (signal) {
    case SIGALRM: {
      timerArmed_ = 0;
      std::string_view frame;
      if (inWrite_ != 0 || (frames_ != nullptr && !frames_->takeFrame(frame))) {
        flushDue_ = 1;  // the program's line is in the middle: it sends at its next change
        return;
      }
      sendBuffered();
      sendAll(frame.data(), frame.size());
      return;
    }
    case SIGINT:
      // While a command runs the break key is the command's business.
      if (state_ == kOwned) breakRequests_ = 1;
      return;
    case SIGCONT:
      if (state_ == kOwned) {
        continued_ = 1;
        applyProgramModes();
        if (frames_ != nullptr) {
          const std::string_view reapply = frames_->reapplyBytes();
          sendAll(reapply.data(), reapply.size());
        }
      }
      return;
    default:  // SIGTSTP, SIGTERM, SIGHUP, SIGQUIT: give the terminal back, then stop or end
              // by the signal (after a stop, SIGCONT applies the program's settings again).
      if (state_ == kOwned) {
        const bool mayRender = inWrite_ == 0;
        if (mayRender) sendBuffered();
        if (frames_ != nullptr) {
          const std::string_view restore = frames_->takeRestore(mayRender);
          sendAll(restore.data(), restore.size());
        }
        applyOriginalModes();
      }
      actByDefault(signal);
      return;
  }
}

void PosixTerminalPort::sendBuffered() {
  sendAll(buffer_.get(), used_);
  used_ = 0;
}

void PosixTerminalPort::sendAll(const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = writeCall_(outputFd_, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // a closed pipe or a hung-up terminal: the rest is dropped
    }
  }
}

void PosixTerminalPort::applyProgramModes() {
  if (haveModes_) tcsetattr(terminalFd_, TCSANOW, &programModes_);
}

void PosixTerminalPort::applyOriginalModes() {
  if (haveModes_) tcsetattr(terminalFd_, TCSANOW, &originalModes_);
}

void PosixTerminalPort::installHandlers() {
  activePort.store(this);
  struct sigaction handler {};
  handler.sa_handler = &handleSignal;
  sigemptyset(&handler.sa_mask);
  for (int signal : kHandledSignals) sigaddset(&handler.sa_mask, signal);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kHandledSignals[i], nullptr, &saved_[i]);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (saved_[i].sa_handler == SIG_IGN) continue;
    // A read that waits for the keyboard or a pipe comes back at a break (EINTR), so that the
    // break ends the run; every other signal lets an interrupted call go on.
    handler.sa_flags = kHandledSignals[i] == SIGINT ? 0 : SA_RESTART;
    sigaction(kHandledSignals[i], &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_[kPipeSlot]);
}

void PosixTerminalPort::removeHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kHandledSignals[i], &saved_[i], nullptr);
  sigaction(SIGPIPE, &saved_[kPipeSlot], nullptr);
  activePort.store(nullptr);
}

void PosixTerminalPort::armTimer() {
  struct itimerval timer {};
  timer.it_value.tv_usec = kFlushDelayMicroseconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void PosixTerminalPort::disarmTimer() {
  struct itimerval off {};
  setitimer(ITIMER_REAL, &off, nullptr);
  timerArmed_ = 0;
}

namespace {

constexpr int kCursorReplyTimeoutMs = 500;
// A reply that has begun when the time is up gets this much longer: its rest is on the way, and
// left unread it would reach the shell after the run.
constexpr int kCursorReplyGraceMs = 200;

long millisecondsSince(const struct timespec& start) {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

// Asks the terminal where its cursor stands ("ESC [ 6 n"); the reply is "ESC [ row ; col R".
// Bytes are read one at a time, so nothing behind the reply is taken; whatever waits before it
// (type-ahead, other sequences) is read and dropped, however much there is.
std::optional<CursorPosition> askCursorPosition(int fd) {
  struct termios original {};
  if (tcgetattr(fd, &original) != 0) return std::nullopt;
  struct termios quiet = original;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) return std::nullopt;

  std::optional<CursorPosition> position;
  constexpr char kQuery[] = "\x1b[6n";
  if (::write(fd, kQuery, sizeof kQuery - 1) == static_cast<ssize_t>(sizeof kQuery - 1)) {
    CursorReportScanner scanner;
    struct timespec startTime {};
    clock_gettime(CLOCK_MONOTONIC, &startTime);
    while (!position) {
      const long limit = kCursorReplyTimeoutMs + (scanner.inReply() ? kCursorReplyGraceMs : 0);
      const long elapsed = millisecondsSince(startTime);
      if (elapsed >= limit) break;
      struct pollfd waitFor {
        fd, POLLIN, 0
      };
      const int ready = poll(&waitFor, 1, static_cast<int>(limit - elapsed));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char c = 0;
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      position = scanner.feed(c);
    }
  }
  tcsetattr(fd, TCSANOW, &original);
  return position;
}

}  // namespace

PosixScreen::PosixScreen() {
  isTerminal_ = isatty(STDOUT_FILENO) == 1;
  if (!isTerminal_) {
    port_ = std::make_unique<PosixTerminalPort>(STDOUT_FILENO);
    backend_ = std::make_unique<PlainLogScreen>(*port_);
    return;
  }
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width_ = static_cast<int16_t>(std::min<int>(size.ws_col, INT16_MAX));
  }
  // A job in the background of its terminal may write to it but not change its modes (that would
  // stop it with SIGTTOU), so it neither asks for the cursor nor turns echo off.
  const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
  const int tty = foreground ? open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (tty >= 0) {
    if (std::optional<CursorPosition> position = askCursorPosition(tty)) {
      startCursor_.row = std::min<int16_t>(position->row, kScreenRows);
      startCursor_.column = std::min<int16_t>(position->column, width_);
    }
    close(tty);
  }
  // The modes belong to the terminal that standard output shows.
  port_ = std::make_unique<PosixTerminalPort>(STDOUT_FILENO, foreground ? STDOUT_FILENO : -1);
  backend_ = std::make_unique<VtScreen>(*port_, width_);
}

PosixScreen::~PosixScreen() {
  if (port_->owning() && isTerminal_) port_->write(VtScreen::kSignalRestore);
  port_.reset();  // gives the modes and the signals back
}

void PosixScreen::start() {
  if (isTerminal_) {
    VtScreen& vt = static_cast<VtScreen&>(*backend_);
    port_->start(&vt);
    vt.start();
  } else {
    port_->start();
  }
}

}  // namespace callstats
