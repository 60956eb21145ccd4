// runCommand: hands a command text to the interpreter that COMSPEC names and waits for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "textio/console/console.h"
#include "textio/core/text.h"
#include "textio/process/process_launcher.h"

namespace callstats {

/// The value of the first environment entry named COMSPEC (the name followed by "=", a blank
/// or the entry's end), less leading blanks; none without such an entry.
std::optional<std::string> comspecValue(const std::vector<std::string>& environment);

class CommandShell {
 public:
  /// `environment` holds the program's environment entries ("NAME=value").
  CommandShell(Console& console, ProcessLauncher& launcher, std::vector<std::string> environment);

  /// Runs the interpreter with "/C" and `command` (cut to 255 characters) and waits for it.
  /// Error 5 when there is no COMSPEC entry; a start failure is the mapped system error.
  void runCommand(const Text& command, Location loc);

 private:
  Console& console_;
  ProcessLauncher& launcher_;
  std::vector<std::string> environment_;
};

}  // namespace callstats
