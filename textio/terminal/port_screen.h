// A screen back-end over a terminal port: the polls and the keyboard go to the port.
#pragma once

#include <csignal>

#include "textio/console/screen_backend.h"
#include "textio/terminal/terminal_port.h"

namespace callstats {

/// The part every back-end over a TerminalPort shares: polls, the break key and the waiting
/// keys are the port's.
class PortScreen : public ScreenBackend {
 public:
  void poll() override { port_.poll(); }
  bool takeBreakRequest() override { return port_.takeBreakRequest(); }
  const volatile std::sig_atomic_t* breakRequestFlag() const override {
    return port_.requestFlag();
  }
  void dropWaitingKeys() override { port_.dropWaitingKeys(); }

 protected:
  explicit PortScreen(TerminalPort& port) : port_(port) {}

  TerminalPort& port_;
};

}  // namespace callstats
