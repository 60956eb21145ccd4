// Starting a program on Windows: CreateProcess with one command line, and waiting for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textio/process/process_launcher.h"

namespace callstats {

/// Starts the program by its path as it stands (no PATH search, no shell) with the command line
/// of windowsCommandLine, the program's standard handles and `environment`, and waits for it.
/// The program and the environment entries are UTF-8, as processEnvironment gives them; the
/// arguments are code page 437, as the configuration's bytes are. While the program runs, Ctrl+C
/// and Ctrl+Break are its business: the waiting program swallows them.
class WindowsProcessLauncher : public ProcessLauncher {
 public:
  OsStatus runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) override;
};

/// The status for the Win32 error of a failed CreateProcess: as for opening a file (a missing
/// file 53, a missing folder 76, access denied 75, no memory 7), and a file of no format
/// Windows starts (ERROR_BAD_EXE_FORMAT and its kin) access denied.
OsStatus osStatusForStartError(uint32_t error);

/// The program's environment entries ("NAME=value") in UTF-8, in the order the system keeps
/// them (those for the drives' current folders, "=C:=C:\BBS", included). Windows' names do
/// not depend on case: the entry named "ComSpec" (in any case) is given as "COMSPEC=...".
std::vector<std::string> processEnvironment();

}  // namespace callstats
