// The screen on Windows: standard output and the console's break keys.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/console/terminal_port.h"

namespace callstats {

/// The terminal port over standard output's Win32 handle. Output is collected and written at
/// `flush`; a failed write is dropped. Ctrl+C and Ctrl+Break set a flag (the console control
/// handler does nothing else) that `takeBreakRequest` takes.
class WindowsTerminalPort final : public TerminalPort {
 public:
  WindowsTerminalPort();
  ~WindowsTerminalPort() override;

  WindowsTerminalPort(const WindowsTerminalPort&) = delete;
  WindowsTerminalPort& operator=(const WindowsTerminalPort&) = delete;

  /// Installs the console control handler.
  void start();

  void write(std::string_view bytes) override;
  void flush() override;
  void handOver() override;
  void takeBack() override;
  void release() override;
  bool takeBreakRequest() override;
  const volatile std::sig_atomic_t* requestFlag() const override;
  void dropWaitingKeys() override;

 private:
  std::string pending_;
  bool started_ = false;
};

/// The program's screen: for now standard output as a plain log (PlainLogScreen) in UTF-8.
class WindowsScreen {
 public:
  WindowsScreen();
  ~WindowsScreen();

  WindowsScreen(const WindowsScreen&) = delete;
  WindowsScreen& operator=(const WindowsScreen&) = delete;

  int16_t width() const { return 80; }
  ScreenBackend& backend() { return *backend_; }

  /// Starts the port (the break keys).
  void start();

 private:
  std::unique_ptr<WindowsTerminalPort> port_;
  std::unique_ptr<ScreenBackend> backend_;
};

}  // namespace callstats
