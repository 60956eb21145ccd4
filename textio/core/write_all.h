// Writing all of a buffer through a system call that may take only part of it: the loop is
// here, and each system gives only its one write call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace callstats {

/// What one write call did with the bytes it was given.
struct WriteStep {
  std::size_t taken = 0;  ///< the bytes at the front that went out
  bool again = false;     ///< interrupted before any went out: the call is made again
};

/// The step of a call that gives the count it took, or a negative value when it failed;
/// `interrupted`: the failure was an interruption (EINTR), after which the call is made again.
inline WriteStep writeStepOf(long long result, bool interrupted) {
  if (result > 0) return {static_cast<std::size_t>(result), false};
  return {0, result < 0 && interrupted};
}

/// Writes all of `bytes` through `writeSome`, a callable that takes a std::string_view, writes
/// some of its front and gives a WriteStep. A call that takes nothing, unless it asks to be made
/// again, ends the writing (a failure, a closed pipe, a console gone): the rest is dropped, as
/// every write to the screen is. Whether every byte went out.
template <typename WriteSome>
bool writeAll(std::string_view bytes, WriteSome&& writeSome) {
  while (!bytes.empty()) {
    const WriteStep step = writeSome(bytes);
    if (step.taken == 0) {
      if (step.again) continue;
      return false;
    }
    bytes.remove_prefix(std::min(step.taken, bytes.size()));
  }
  return true;
}

}  // namespace callstats
