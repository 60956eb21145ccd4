#include <ctime>

#include "run/clock.h"

namespace callstats {

std::string localTimeIso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  char text[40];
  // %z gives "+0100"; ISO 8601's extended form puts a colon into the offset.
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  if (length < 5) return {};
  return std::string(text, length - 2) + ":" + std::string(text + length - 2, 2);
}

}  // namespace callstats
