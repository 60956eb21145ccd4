// The operating system's implementations of the seams, by one name on every system: the only
// header that tells the systems apart. Included where the real pieces are wired together
// (run/main.cpp) and by the tests that use the real file services.
#pragma once

#ifdef _WIN32
#include "textio/files/file_probe_win32.h"
#include "textio/files/file_system_win32.h"
#include "textio/process/process_win32.h"
#include "textio/terminal/windows_screen_win32.h"
#else
#include "textio/files/file_probe_posix.h"
#include "textio/files/file_system_posix.h"
#include "textio/process/process_posix.h"
#include "textio/terminal/terminal_posix.h"
#endif

namespace callstats {

#ifdef _WIN32
using PlatformFileSystem = WindowsFileSystem;
using PlatformFileProbe = WindowsFileProbe;
using PlatformProcessLauncher = WindowsProcessLauncher;
using PlatformScreen = WindowsScreen;
#else
using PlatformFileSystem = PosixFileSystem;
using PlatformFileProbe = PosixFileProbe;
using PlatformProcessLauncher = PosixProcessLauncher;
using PlatformScreen = PosixScreen;
#endif

}  // namespace callstats
