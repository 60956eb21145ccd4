// The character set of the Windows console: its output code page.
#pragma once

#include <string_view>

#include "textio/charset/cp437.h"

namespace callstats {

/// The code page that the console writes its code page 437 frames in.
inline constexpr unsigned kConsoleFrameCodePage = 437;
/// The output code page a command runs with: the bulletin's, so that `TYPE` shows the PC's
/// glyphs.
inline constexpr unsigned kCommandCodePage = 437;

/// The glyph set for a console whose output code page is `codePage`: UTF-8 for 65001; otherwise
/// a glyph of codes 128 to 255 is the one byte the code page has for its character (a byte that
/// reads back as that same character), and its ASCII stand-in where there is none. The console
/// turns the bytes into characters before it acts on controls, so bytes 0x80 to 0x9F are
/// characters there; codes 1 to 31 and 127 are always their stand-ins. Code page 437 gives
/// every code 128 to 255 as the byte itself.
GlyphSet glyphSetForCodePage(unsigned codePage);

/// The one byte of the one-byte code page `codePage` for the UTF-8 character `character` (a
/// byte that reads back as that same character, no look-alike), or -1.
int codePageByteOf(unsigned codePage, std::string_view character);

}  // namespace callstats
