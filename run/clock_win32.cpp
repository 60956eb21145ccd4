/*
 * Turns one reading of the system clock into local time with its UTC offset, or an empty string
 * when a step fails.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "run/clock.h"

namespace callstats {

std::string localTimeIso8601() {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  SYSTEMTIME local;
  // Converting the same reading, not asking the clock again, keeps the difference below purely the
  // offset; the null zone means the currently active one.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
  // The offset is the difference of the two as file times (100 ns steps), in whole minutes.
  FILETIME utcTime;
  FILETIME localTime;
  if (!SystemTimeToFileTime(&utc, &utcTime) || !SystemTimeToFileTime(&local, &localTime)) {
    return {};
  }
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                  t.dwLowDateTime);
  };
  const long long minutes = (ticks(localTime) - ticks(utcTime)) / (10'000'000LL * 60);
  // Sign and size are split so the remainder cannot be negative: -210 minutes prints as '-', 03
  // and 30.
  const long long away = std::llabs(minutes);
  char text[40];
  const int length =
      std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02lld:%02lld", local.wYear,
                    local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                    minutes < 0 ? '-' : '+', away / 60, away % 60);
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace callstats
