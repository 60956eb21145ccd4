// Screen seams for tests: a back-end and a terminal port that record what they are told.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/console/console.h"
#include "textio/console/screen_backend.h"
#include "textio/terminal/terminal_port.h"

namespace callstats::testing {

/// Records the hand-over calls and the events that change nothing in the model.
class RecordingBackend : public ScreenBackend {
 public:
  void beep() override { events.push_back("beep"); }
  bool takeBreakRequest() override {
    const bool pressed = breakPressed;
    breakPressed = false;
    return pressed;
  }
  void dropWaitingKeys() override { events.push_back("drop keys"); }
  void beforeCommand(const Console& console) override {
    events.push_back("before command at " + std::to_string(console.cursor().row) + "," +
                     std::to_string(console.cursor().column));
  }
  void afterCommand() override { events.push_back("after command"); }
  void finish(const Console&) override { events.push_back("finish"); }

  bool breakPressed = false;
  std::vector<std::string> events;
};

/// Records the bytes written and, as "<name>" markers in the same stream, the other calls.
class RecordingPort : public TerminalPort {
 public:
  void write(std::string_view bytes) override { output.append(bytes); }
  void flush() override { output.append("<flush>"); }
  void handOver() override { output.append("<hand over>"); }
  void takeBack() override { output.append("<take back>"); }
  void release() override { output.append("<release>"); }
  bool takeBreakRequest() override {
    const bool pressed = breakPressed;
    breakPressed = false;
    return pressed;
  }
  void dropWaitingKeys() override { output.append("<drop keys>"); }

  /// The output since the last call.
  std::string take() { return std::exchange(output, {}); }

  bool breakPressed = false;
  std::string output;
};

/// Row `row` of the model without its trailing blanks.
inline std::string trimmedRow(const Console& console, int16_t row) {
  std::string_view text = console.rowText(row);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace callstats::testing
