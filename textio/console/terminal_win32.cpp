/*
 * Sends output to the Win32 standard output handle and turns the console's break keys into a flag
 * that the program takes when it asks. Written bytes collect in the port until a flush, a
 * hand-over or the release, as no timer sends them earlier.
 */
#include "textio/console/terminal_win32.h"

#include <windows.h>

#include "textio/console/plain_log_screen.h"

namespace callstats {

namespace {

// Set by the console control handler, taken by the port.
volatile std::sig_atomic_t breakRequested = 0;

// Windows runs this on a thread of its own. TRUE keeps the default handler from ending the
// process; other events, such as closing the window, go on to the next handler.
BOOL WINAPI noteBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakRequested = 1;
  return TRUE;
}

}  // namespace

WindowsTerminalPort::WindowsTerminalPort() = default;

WindowsTerminalPort::~WindowsTerminalPort() { release(); }

void WindowsTerminalPort::start() {
  if (started_) return;
  SetConsoleCtrlHandler(noteBreak, TRUE);
  started_ = true;
}

void WindowsTerminalPort::write(std::string_view bytes) { pending_.append(bytes); }

void WindowsTerminalPort::flush() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string_view rest = pending_;
  while (!rest.empty() && out != nullptr && out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (!WriteFile(out, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      break;  // dropped, as every failed write to the screen is
    }
    // WriteFile may take only part of the bytes, so the loop goes on behind them.
    rest.remove_prefix(written);
  }
  pending_.clear();
}

void WindowsTerminalPort::handOver() { flush(); }

void WindowsTerminalPort::takeBack() {}

void WindowsTerminalPort::release() {
  flush();
  if (started_) SetConsoleCtrlHandler(noteBreak, FALSE);
  started_ = false;
}

bool WindowsTerminalPort::takeBreakRequest() {
  if (breakRequested == 0) return false;
  breakRequested = 0;
  return true;
}

const volatile std::sig_atomic_t* WindowsTerminalPort::requestFlag() const {
  return &breakRequested;
}

void WindowsTerminalPort::dropWaitingKeys() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails for redirected input, so a file or pipe loses nothing here.
  if (input != nullptr && GetConsoleMode(input, &mode)) FlushConsoleInputBuffer(input);
}

WindowsScreen::WindowsScreen()
    : port_(std::make_unique<WindowsTerminalPort>()),
      backend_(std::make_unique<PlainLogScreen>(*port_)) {}

WindowsScreen::~WindowsScreen() {
  backend_.reset();
  port_->release();
}

void WindowsScreen::start() { port_->start(); }

}  // namespace callstats
