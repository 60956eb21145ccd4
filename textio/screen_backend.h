// What shows the console's screen: a terminal, a plain log, or nothing (tests).
#pragma once

#include <cstdint>

namespace callstats {

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
};

/// Shows nothing; for tests that drive the console model alone.
class NullScreenBackend : public ScreenBackend {};

}  // namespace callstats
