// The length at which a field read from a text file ends.
#pragma once

#include <cstddef>

namespace callstats {

/// The longest field a read gives: a field that reaches it ends there, and the character
/// behind it stays unread.
inline constexpr std::size_t kMaxFieldLength = 255;

}  // namespace callstats
