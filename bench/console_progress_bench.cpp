// The cost of the run's progress output: tens of thousands of progress lines through the console
// and the terminal back-end into a pipe or a pty, against writing the same bytes raw.
//
//   build/bin/console_progress_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "textio/console/console.h"
#include "textio/terminal/plain_log_screen.h"
#include "textio/terminal/terminal_posix.h"
#include "textio/terminal/vt_screen.h"

namespace callstats {
namespace {

constexpr int kLinesPerPass = 20000;

// A progress line as the scan writes it, piece by piece, on row 2.
void progressLine(Console& console, int16_t call) {
  console.moveCursor(2, 1, 0);
  console.showText("Processing Call #");
  console.showNumber(call);
  console.showText(" ");
  console.showText("Call at :");
  console.showNumber(static_cast<int16_t>(call % 24));
  console.showText(":");
  console.showNumber(static_cast<int16_t>(call % 60));
  console.showText(" at ");
  console.showNumber(static_cast<int16_t>(call % 3 == 0 ? 2400 : 9600));
  console.showText(" baud on Node");
  console.showNumber(static_cast<int16_t>(1 + call % 4));
  console.showLineEnd();
}

void progressPass(Console& console) {
  for (int i = 1; i <= kLinesPerPass; ++i) progressLine(console, static_cast<int16_t>(i));
}

// The sink the screen writes to: a pipe, or a pty in raw mode (so nothing is echoed back), with
// a thread that reads and drops everything until the writing side is closed.
class Sink {
 public:
  explicit Sink(bool pty) {
    if (pty) {
      readFd_ = posix_openpt(O_RDWR | O_NOCTTY);
      grantpt(readFd_);
      unlockpt(readFd_);
      writeFd_ = open(ptsname(readFd_), O_RDWR | O_NOCTTY);
      struct termios modes {};
      tcgetattr(writeFd_, &modes);
      cfmakeraw(&modes);
      tcsetattr(writeFd_, TCSANOW, &modes);
    } else {
      int fds[2];
      if (pipe(fds) != 0) std::abort();
      readFd_ = fds[0];
      writeFd_ = fds[1];
    }
    drain_ = std::thread([this] {
      char buffer[1 << 16];
      while (read(readFd_, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~Sink() {
    close(writeFd_);  // the reader sees the end (EOF on a pipe, EIO on a pty)
    drain_.join();
    close(readFd_);
  }
  int writeFd() const { return writeFd_; }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  std::thread drain_;
};

// Keeps what a VtScreen sends instead of sending it.
class RecordingPort : public TerminalPort {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void flush() override {}
  void handOver() override {}
  void takeBack() override {}
  void release() override {}
  bool takeBreakRequest() override { return false; }
  void dropWaitingKeys() override {}
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// The bytes one pass sends to a terminal.
std::string passBytes() {
  RecordingPort recorder;
  VtScreen screen(recorder, 80);
  Console console(screen, 80, {1, 1});
  screen.takeOver();
  screen.sendChanges();
  recorder.clear();  // the take-over's bytes are not the pass's
  progressPass(console);
  screen.sendChanges();
  return recorder.bytes();
}

// Counts the port's write calls.
int64_t writeCalls = 0;
ssize_t countedWrite(int fd, const void* data, std::size_t count) {
  ++writeCalls;
  return ::write(fd, data, count);
}

void BM_ProgressToTerminal(benchmark::State& state) {
  Sink sink(state.range(0) == 1);
  writeCalls = 0;
  PosixTerminalPort port(sink.writeFd(), -1, &countedWrite);
  VtScreen screen(port, 80);
  Console console(screen, 80, {1, 1});
  port.start(&screen);
  screen.takeOver();
  const std::size_t bytes = passBytes().size();
  for (auto _ : state) {
    progressPass(console);
    screen.sendChanges();
    port.flush();
  }
  port.release();
  state.counters["writes_per_pass"] =
      static_cast<double>(writeCalls) / static_cast<double>(state.iterations());
  state.counters["bytes_per_pass"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * kLinesPerPass);
  state.SetLabel(state.range(0) == 1 ? "pty" : "pipe");
}
BENCHMARK(BM_ProgressToTerminal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same bytes written raw, in 64 KiB writes (the cheapest way to send them).
void BM_SameBytesRaw(benchmark::State& state) {
  Sink sink(state.range(0) == 1);
  const std::string bytes = passBytes();
  const std::size_t chunk = 64 * 1024;
  for (auto _ : state) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      std::size_t left = std::min(chunk, bytes.size() - at);
      const char* p = bytes.data() + at;
      while (left > 0) {
        const ssize_t n = write(sink.writeFd(), p, left);
        if (n <= 0) continue;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(state.iterations() * kLinesPerPass);
  state.SetLabel(state.range(0) == 1 ? "pty" : "pipe");
}
BENCHMARK(BM_SameBytesRaw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A log: the model only, one hand-over at the end of the pass.
void BM_ProgressToLog(benchmark::State& state) {
  Sink sink(false);
  PosixTerminalPort port(sink.writeFd());
  PlainLogScreen screen(port);
  Console console(screen, 80, {1, 1});
  for (auto _ : state) {
    progressPass(console);
    screen.beforeCommand(console);
    screen.afterCommand();
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerPass);
}
BENCHMARK(BM_ProgressToLog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace callstats

BENCHMARK_MAIN();
