// Test support: what a test cannot observe when the target's programs run under qemu-user (a
// cross build, CALLSTATS_EMULATED). A test skips on these only under emulation.
#pragma once

#ifndef _WIN32
#include <iconv.h>
#endif

#include <clocale>
#include <string>

namespace callstats::testing {

/// The tests run under the emulator.
inline constexpr bool kEmulated = CALLSTATS_EMULATED != 0;

/// Under qemu-user a process's vfork is a fork: posix_spawn returns before the child's exec, so
/// an interpreter that cannot be started looks started (its child ends with status 127).
inline constexpr bool kSpawnFailuresUnseen = kEmulated;

/// Under qemu-user the running program's path (/proc/self/exe) names the emulator, so a program
/// finds nothing beside itself.
inline constexpr bool kProgramPathUnseen = kEmulated;

#ifndef _WIN32
/// The target's C library finds no character-set converters: a cross sysroot holds none of the
/// target's gconv modules, so iconv knows only its built-in sets (UTF-8, ASCII).
inline bool withoutConverters() {
  if (!kEmulated) return false;
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return true;
  iconv_close(converter);
  return false;
}

/// The reason a test gives when it skips for withoutConverters.
inline constexpr const char* kNoConverters =
    "the emulated target's C library has no gconv modules here (iconv knows only UTF-8, ASCII)";
#endif

/// Under emulation, the target's C library cannot load the host's compiled locale `name`: the
/// files are in the host's byte order (little-endian), which a big-endian target cannot read.
inline bool hostLocaleUnreadable(const char* name) {
  if (!kEmulated) return false;
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const bool loaded = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  return !loaded;
}

}  // namespace callstats::testing
