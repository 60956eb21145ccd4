// Starting the command interpreter as a child process and waiting for it.
#pragma once

namespace callstats {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
};

}  // namespace callstats
