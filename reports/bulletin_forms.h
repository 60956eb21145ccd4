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

/// Whether code page 437 byte `code` is a control character to a terminal (0 to 31, 127): the
/// forms show such a byte of the board's name as a stand-in, never as the byte itself.
constexpr bool isControlCode(uint8_t code) { return code < 0x20 || code == 0x7F; }

/// The bulletin's lines (usageBulletinLines) in UTF-8, each followed by CR LF: every byte as the
/// PC shows it (cp437Glyph), so a control byte is its PC symbol (ESC the arrow ←, 0 a blank);
/// the other bytes as iconv converts CP437.
std::string utf8Bulletin(const std::vector<Text>& lines);

/// The lines in 7-bit ASCII, each followed by CR LF: every code from 32 to 126 as it is, every
/// other code replaced by its one-character stand-in (cp437StandIn: a control byte the stand-in
/// of its PC symbol, ESC '<'), so every column stays where it is.
std::string asciiBulletin(const std::vector<Text>& lines);

/// The SGR parameters of the colours of the ANSI bulletin: each sets its own black background,
/// so the form looks alike on a dark and on a light terminal.
namespace ansi {
inline constexpr std::string_view kBlank = "0;37;40";         // blanks before any colour
inline constexpr std::string_view kTitle = "0;36;40";         // the title's words: cyan
inline constexpr std::string_view kName = "0;33;1;40";        // the board's name: bright yellow
inline constexpr std::string_view kTotal = "0;37;1;40";       // the title's total: bright white
inline constexpr std::string_view kFrame = "0;34;1;40";       // the frame: bright blue
inline constexpr std::string_view kAxisText = "0;37;40";      // the words on the bottom edge: grey
inline constexpr std::string_view kLabel = "0;37;1;40";       // count and hour labels: bright white
inline constexpr std::string_view kBarLow = "0;32;1;40";      // marks on rows 1 to 5: bright green
inline constexpr std::string_view kBarMid = "0;33;1;40";      // rows 6 to 10: bright yellow
inline constexpr std::string_view kBarHigh = "0;31;1;40";     // rows 11 to 14, the top: bright red
inline constexpr std::string_view kSpeedLabel = "0;36;40";    // the speed summary's labels: cyan
inline constexpr std::string_view kSpeedCount = "0;37;1;40";  // its counts: bright white
}  // namespace ansi

/// The width, in columns, to which the ANSI bulletin fills each line with its background.
inline constexpr std::size_t kAnsiFormWidth = 78;

/// The lines with ANSI colour (SGR sequences) for the callers' ANSI terminals, as BBS art sets
/// them: each line begins with a colour that has its background, is filled with blanks of that
/// background to 78 columns, and ends with SGR 0 and CR LF, so no colour reaches the next line.
/// A control byte of the name is its ASCII stand-in (as in asciiBulletin); removing the SGR
/// sequences and the filling blanks gives the bulletin's bytes otherwise. `nameLength` is the
/// length of the board's name in the title (line 2).
std::string ansiBulletin(const std::vector<Text>& lines, std::size_t nameLength);

}  // namespace callstats
