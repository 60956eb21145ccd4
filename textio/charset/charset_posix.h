// The character set of the terminal the program writes to, as the locale's codeset tells it.
#pragma once

#include <string>

#include "textio/charset/cp437.h"

namespace callstats {

/// The glyph set for the locale's character set (LC_ALL, LC_CTYPE, LANG), looked at on the
/// first call and kept for the run. The locale is taken in only for that look and put back at
/// once, so nothing else in the program depends on it. A locale that is not installed still
/// names its codeset ("en_US.UTF-8" is UTF-8 whether or not the C library has it).
GlyphSet terminalGlyphSet();

/// The glyph set for a codeset name as nl_langinfo(CODESET) gives it: UTF-8 for "UTF-8" or
/// "utf8" (any case); a one-byte set through iconv, a glyph only where it converts to exactly one
/// byte; every glyph its ASCII stand-in when iconv does not know the codeset.
GlyphSet glyphSetForCodeset(const std::string& codeset);

/// Whether TERM is exactly "dumb": a terminal that cannot move its cursor or clear its screen.
bool terminalIsDumb();

}  // namespace callstats
