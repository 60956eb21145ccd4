// The bulletin for other terminals and pages: ANSI colour, 7-bit ASCII, UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/core/text.h"

namespace callstats {

/// The code page 437 bytes `text` in UTF-8, byte for byte as iconv converts CP437: codes 0 to
/// 127 as they are, 128 to 255 the code page's characters (255 a no-break space).
std::string cp437ToUtf8(std::string_view text);

/// The bulletin's lines (usageBulletinLines) in UTF-8, each followed by CR LF.
std::string utf8Bulletin(const std::vector<Text>& lines);

/// The lines in 7-bit ASCII, each followed by CR LF: every code above 127 is replaced by its
/// one-character stand-in (cp437StandIn), so every column stays where it is.
std::string asciiBulletin(const std::vector<Text>& lines);

/// The SGR parameters of the colours of the ANSI bulletin, on a black screen.
namespace ansi {
inline constexpr std::string_view kTitle = "0;36";       // the title's words: cyan
inline constexpr std::string_view kName = "1;33";        // the board's name: bright yellow
inline constexpr std::string_view kTotal = "1;37";       // the title's total: bright white
inline constexpr std::string_view kFrame = "0;34;1";     // the frame: bright blue
inline constexpr std::string_view kAxisText = "0;37";    // the words on the bottom edge: grey
inline constexpr std::string_view kLabel = "1;37";       // the count and hour labels: bright white
inline constexpr std::string_view kBarLow = "0;32;1";    // marks on rows 1 to 5: bright green
inline constexpr std::string_view kBarMid = "0;33;1";    // marks on rows 6 to 10: bright yellow
inline constexpr std::string_view kBarHigh = "0;31;1";   // rows 11 to 14 and the top: bright red
inline constexpr std::string_view kSpeedLabel = "0;36";  // the speed summary's labels: cyan
inline constexpr std::string_view kSpeedCount = "1;37";  // its counts: bright white
}  // namespace ansi

/// The lines with ANSI colour (SGR sequences) for the callers' ANSI terminals, each followed by
/// SGR 0 and CR LF; nothing else is added, so removing the SGR sequences gives the bulletin's
/// bytes. `nameLength` is the length of the board's name in the title (line 2).
std::string ansiBulletin(const std::vector<Text>& lines, std::size_t nameLength);

}  // namespace callstats
