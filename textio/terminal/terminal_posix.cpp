// The terminal on a POSIX system: buffered output to a descriptor, termios modes, the signals.
#include "textio/terminal/terminal_posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "textio/charset/charset_posix.h"
#include "textio/core/write_all.h"
#include "textio/terminal/plain_log_screen.h"
#include "textio/terminal/vt_screen.h"

namespace callstats {

namespace {

constexpr suseconds_t kFrameIntervalMicroseconds = 50'000;

// What the signals asked for; the handlers set these and nothing else, `poll` acts on them.
// A process has one set of signal dispositions, so the flags are the process's too.
struct PendingSignals {
  volatile sig_atomic_t any = 0;  // set with every other flag
  volatile sig_atomic_t breakKey = 0;
  volatile sig_atomic_t frameDue = 0;
  volatile sig_atomic_t repaint = 0;
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t continued = 0;  // a SIGCONT came after the last SIGTSTP
  volatile sig_atomic_t end = 0;        // the signal that ends the program, or 0
};
PendingSignals pending;

void noteSignal(int signal) {
  switch (signal) {
    case SIGINT:
      pending.breakKey = 1;
      break;
    case SIGALRM:
      pending.frameDue = 1;
      break;
    case SIGWINCH:
      pending.repaint = 1;
      break;
    case SIGCONT:
      pending.repaint = 1;
      pending.continued = 1;
      break;
    case SIGTSTP:
      pending.stop = 1;
      pending.continued = 0;
      break;
    default:  // SIGTERM, SIGHUP, SIGQUIT
      pending.end = signal;
      break;
  }
  pending.any = 1;
}

// The signals handled while the terminal is taken over, in the order of PosixTerminalPort::saved_.
constexpr int kTakeOverSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGALRM};

// Installs the flag handler for `signal`, keeping the disposition found in `saved`. A signal the
// program was started to ignore (nohup, a background job) stays ignored. No SA_RESTART: a read
// that waits comes back with EINTR, so the program's line gets to act on the flag.
void installFlagHandler(int signal, struct sigaction& saved) {
  sigaction(signal, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return;
  struct sigaction handler {};
  handler.sa_handler = &noteSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = 0;
  sigaction(signal, &handler, nullptr);
}

void setDefaultAction(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
}

void unblock(int signal) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Holds SIGTTOU back while it lives. The terminal is then given back even when the program's job
// has lost the terminal meanwhile (a shell script around it stopped at once and its shell took
// the terminal): a terminal's modes may be set from the background while SIGTTOU is blocked,
// where they would otherwise stop the program in the middle of its stop or end.
class TtouHeld {
 public:
  TtouHeld() {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTTOU);
    sigprocmask(SIG_BLOCK, &only, &before_);
  }
  ~TtouHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  TtouHeld(const TtouHeld&) = delete;
  TtouHeld& operator=(const TtouHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

PosixTerminalPort::PosixTerminalPort(int outputFd, int terminalFd, WriteCall writeCall)
    : outputFd_(outputFd),
      terminalFd_(terminalFd),
      writeCall_(writeCall != nullptr ? writeCall : &::write) {
  if (terminalFd_ >= 0 && tcgetattr(terminalFd_, &originalModes_) == 0) {
    haveModes_ = true;
    programModes_ = originalModes_;
    // Typed keys (and "^C") never show; input is taken key by key. The keyboard's signals stay.
    programModes_.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON));
    programModes_.c_cc[VMIN] = 1;
    programModes_.c_cc[VTIME] = 0;
  }
}

PosixTerminalPort::~PosixTerminalPort() { endPort(); }

void PosixTerminalPort::start(FrameSource* frames) {
  if (state_ != kIdle) return;
  frames_ = frames;
  pending = {};
  installFlagHandler(SIGINT, savedBreak_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &savedPipe_);
  state_ = kStarted;
}

void PosixTerminalPort::poll() {
  if (pending.any == 0) return;
  pending.any = 0;  // first: a signal from here on raises it again
  if (state_ == kOwned) actOnSignals();
  // A break stays noted, and the flag raised, until the break test takes it: the callers that
  // look at the flag first (the break test, the progress line, a read that waits) still see it.
  if (pending.breakKey != 0) pending.any = 1;
}

void PosixTerminalPort::actOnSignals() {
  if (pending.end != 0) endBySignal(pending.end);
  if (pending.stop != 0) stopUntilContinued();
  if (pending.repaint != 0) {
    pending.repaint = 0;
    repaint();
  }
  if (pending.frameDue != 0) {
    pending.frameDue = 0;
    sendFrame();
  }
}

void PosixTerminalPort::takeOver() {
  if (state_ != kStarted) return;
  installTakeOverHandlers();
  applyProgramModes();
  state_ = kOwned;
  armTimer();
}

void PosixTerminalPort::handOver() {
  flush();
  if (state_ != kOwned) return;
  poll();  // a stop or an end asked for before the command comes first
  disarmTimer();
  applyOriginalModes();
  removeTakeOverHandlers();
  state_ = kHandedOver;
}

void PosixTerminalPort::takeBack() {
  if (state_ != kHandedOver) return;
  pending.breakKey = 0;  // a break during the command was the command's
  installTakeOverHandlers();
  applyProgramModes();
  state_ = kOwned;
  armTimer();
}

void PosixTerminalPort::release() {
  flush();
  if (state_ == kIdle || state_ == kReleased) return;
  const int endSignal = state_ == kOwned ? static_cast<int>(pending.end) : 0;
  if (state_ == kOwned) {
    disarmTimer();
    applyOriginalModes();
    removeTakeOverHandlers();
  }
  sigaction(SIGINT, &savedBreak_, nullptr);
  sigaction(SIGPIPE, &savedPipe_, nullptr);
  state_ = kReleased;
  // A signal that came after the last poll still ends the program by itself, once the
  // terminal is as it was found.
  if (endSignal != 0) {
    setDefaultAction(endSignal);
    unblock(endSignal);
    raise(endSignal);
  }
}

bool PosixTerminalPort::takeBreakRequest() {
  if (pending.any == 0) return false;  // the common case: one load
  poll();
  if (pending.breakKey == 0) return false;
  pending.breakKey = 0;
  return true;
}

const volatile std::sig_atomic_t* PosixTerminalPort::requestFlag() const { return &pending.any; }

void PosixTerminalPort::dropWaitingKeys() {
  if (terminalFd_ >= 0) tcflush(terminalFd_, TCIFLUSH);
}

std::optional<TerminalSize> PosixTerminalPort::size() const {
  struct winsize size {};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

void PosixTerminalPort::repaint() {
  if (frames_ == nullptr) return;
  frames_->repaint(size().value_or(TerminalSize{}));
  sendFrame();
}

void PosixTerminalPort::giveBack(bool ending) {
  const TtouHeld held;
  sendRestore(ending);
  disarmTimer();
  applyOriginalModes();
}

void PosixTerminalPort::stopUntilContinued() {
  pending.stop = 0;
  giveBack(false);
  // Stopped here by the signal's own action; SIGCONT goes on behind `raise`. A continue that
  // came already (the rest of the job was stopped and continued meanwhile) needs no stop.
  if (pending.continued == 0) {
    struct sigaction mine {};
    sigaction(SIGTSTP, nullptr, &mine);
    setDefaultAction(SIGTSTP);
    unblock(SIGTSTP);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
  }
  applyProgramModes();
  armTimer();
  pending.repaint = 1;  // the shell had the screen meanwhile
}

void PosixTerminalPort::endBySignal(int signal) {
  giveBack(true);
  removeTakeOverHandlers();
  sigaction(SIGINT, &savedBreak_, nullptr);
  state_ = kReleased;
  setDefaultAction(signal);
  unblock(signal);
  raise(signal);
  _exit(128 + signal);  // only when the signal did not end the program after all
}

WriteStep PosixTerminalPort::writeSome(std::string_view bytes) {
  const ssize_t n = writeCall_(outputFd_, bytes.data(), bytes.size());
  return writeStepOf(n, errno == EINTR);
}

void PosixTerminalPort::applyProgramModes() {
  if (!haveModes_) return;
  while (tcsetattr(terminalFd_, TCSANOW, &programModes_) != 0 && errno == EINTR) {
  }
}

void PosixTerminalPort::applyOriginalModes() {
  if (!haveModes_) return;
  while (tcsetattr(terminalFd_, TCSANOW, &originalModes_) != 0 && errno == EINTR) {
  }
}

void PosixTerminalPort::installTakeOverHandlers() {
  if (takeOverHandlers_) return;
  static_assert(std::size(kTakeOverSignals) == std::size(decltype(saved_){}));
  for (std::size_t i = 0; i < std::size(kTakeOverSignals); ++i) {
    installFlagHandler(kTakeOverSignals[i], saved_[i]);
  }
  takeOverHandlers_ = true;
}

void PosixTerminalPort::removeTakeOverHandlers() {
  if (!takeOverHandlers_) return;
  for (std::size_t i = 0; i < std::size(kTakeOverSignals); ++i) {
    sigaction(kTakeOverSignals[i], &saved_[i], nullptr);
  }
  takeOverHandlers_ = false;
  // What the handlers noted no longer applies: the terminal is as it was found.
  pending.frameDue = 0;
  pending.repaint = 0;
  pending.stop = 0;
}

void PosixTerminalPort::armTimer() {
  struct itimerval timer {};
  timer.it_value.tv_usec = kFrameIntervalMicroseconds;
  timer.it_interval.tv_usec = kFrameIntervalMicroseconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void PosixTerminalPort::disarmTimer() {
  struct itimerval off {};
  setitimer(ITIMER_REAL, &off, nullptr);
  pending.frameDue = 0;
}

PosixScreen::PosixScreen() {
  const bool onTerminal = isatty(STDOUT_FILENO) == 1;
  if (onTerminal) glyphs_ = terminalGlyphSet();
  // A terminal that cannot move its cursor gets the plain log.
  isTerminal_ = onTerminal && !terminalIsDumb();
  if (!isTerminal_) {
    port_ = std::make_unique<PosixTerminalPort>(STDOUT_FILENO);
    backend_ = std::make_unique<PlainLogScreen>(*port_, glyphs_);
    return;
  }
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width_ = static_cast<int16_t>(std::min<int>(size.ws_col, INT16_MAX));
  }
  // A job in the background of its terminal may write to it but not change its modes (that would
  // stop it with SIGTTOU), so it leaves echo alone. The modes belong to the terminal that
  // standard output shows.
  const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
  port_ = std::make_unique<PosixTerminalPort>(STDOUT_FILENO, foreground ? STDOUT_FILENO : -1);
  backend_ = std::make_unique<VtScreen>(*port_, width_, glyphs_);
}

PosixScreen::~PosixScreen() {
  if (port_->owning() && isTerminal_) {
    const std::string_view restore = static_cast<VtScreen&>(*backend_).takeRestore();
    port_->write(restore);
  }
  port_.reset();  // gives the modes and the signals back
}

void PosixScreen::start() {
  if (isTerminal_) {
    port_->start(static_cast<VtScreen*>(backend_.get()));
  } else {
    port_->start();
  }
}

}  // namespace callstats
