// The terminal on a POSIX system: buffered output to a descriptor, termios modes, the signals.
#include "textio/console/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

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

void PosixTerminalPort::start(std::string_view restore, std::string_view reapply) {
  if (owning()) return;
  restoreLength_ = std::min(restore.size(), sizeof restore_);
  if (restoreLength_ > 0) std::memcpy(restore_, restore.data(), restoreLength_);
  reapplyLength_ = std::min(reapply.size(), sizeof reapply_);
  if (reapplyLength_ > 0) std::memcpy(reapply_, reapply.data(), reapplyLength_);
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
    flushDue_ = 0;
    flush();
  }
}

void PosixTerminalPort::flush() {
  inWrite_ = 1;
  fence();
  sendBuffered();
  fence();
  inWrite_ = 0;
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
    case SIGALRM:
      timerArmed_ = 0;
      if (inWrite_ != 0) {
        flushDue_ = 1;
      } else {
        sendBuffered();
      }
      return;
    case SIGINT:
      // While a command runs the break key is the command's business.
      if (state_ == kOwned) breakRequests_ = 1;
      return;
    case SIGCONT:
      if (state_ == kOwned) {
        continued_ = 1;
        applyProgramModes();
        sendAll(reapply_, reapplyLength_);
      }
      return;
    default:  // SIGTSTP, SIGTERM, SIGHUP, SIGQUIT: give the terminal back, then stop or end
              // by the signal (after a stop, SIGCONT applies the program's settings again).
      if (state_ == kOwned) {
        if (inWrite_ == 0) sendBuffered();
        sendAll(restore_, restoreLength_);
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
  handler.sa_flags = SA_RESTART;
  sigemptyset(&handler.sa_mask);
  for (int signal : kHandledSignals) sigaddset(&handler.sa_mask, signal);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kHandledSignals[i], nullptr, &saved_[i]);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (saved_[i].sa_handler == SIG_IGN) continue;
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

// Asks the terminal where its cursor stands ("ESC [ 6 n"); the reply is "ESC [ row ; col R".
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
    std::string reply;
    struct timeval startTime {};
    gettimeofday(&startTime, nullptr);
    while (reply.size() < 64) {
      struct timeval now {};
      gettimeofday(&now, nullptr);
      const long elapsed =
          (now.tv_sec - startTime.tv_sec) * 1000 + (now.tv_usec - startTime.tv_usec) / 1000;
      if (elapsed >= kCursorReplyTimeoutMs) break;
      struct pollfd waitFor {
        fd, POLLIN, 0
      };
      const int ready = poll(&waitFor, 1, static_cast<int>(kCursorReplyTimeoutMs - elapsed));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char c = 0;
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      reply.push_back(c);
      if (c == 'R') {
        position = parseCursorReport(reply);
        if (position) break;
      }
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
    port_->start(VtScreen::kSignalRestore, VtScreen::kSignalReapply);
    static_cast<VtScreen&>(*backend_).start();
  } else {
    port_->start();
  }
}

}  // namespace callstats
