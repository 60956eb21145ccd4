// Starting a program on a POSIX system: posix_spawn and waitpid, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "textio/process/process_launcher.h"

namespace callstats {

/// Starts the program by its path as it stands (no PATH search, no shell), with default signal
/// dispositions and an empty signal mask in the child, and waits for it. While it waits, SIGINT
/// and SIGQUIT are the child's business: the waiting program ignores them.
class PosixProcessLauncher : public ProcessLauncher {
 public:
  OsStatus runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) override;
};

/// The status for the errno of a failed start of `program`: as for opening a file (a missing
/// file, a missing directory on the way, access denied, ...), and E2BIG / EAGAIN → insufficient
/// memory, ENOEXEC / ETXTBSY → access denied.
OsStatus osStatusForSpawnError(int error, const std::string& program);

/// The program's environment entries ("NAME=value"), in the order the system keeps them.
std::vector<std::string> processEnvironment();

}  // namespace callstats
