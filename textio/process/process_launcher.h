// Starting the command interpreter as a child process and waiting for it.
#pragma once

#include <string>
#include <vector>

#include "textio/files/file_system.h"

namespace callstats {

/// Runs a program as a child process. The real one is PosixProcessLauncher (process_posix.h);
/// tests record the calls.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  /// Starts `program` with argv[0] = program, then `arguments`, with `environment` (NAME=value
  /// entries), waits for it to end. Never throws; a start failure is an OsStatus with its
  /// run-time error (a missing file 53, no memory 7, not executable 75, ...). The program's exit
  /// status is not reported.
  virtual OsStatus runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) = 0;
};

}  // namespace callstats
