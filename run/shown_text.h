// Settings, names and paths written into the lines that a sysop reads on standard output or
// standard error (the board check, the hint after an error): always one line, in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace callstats {

/// A setting of CALLPLOT.CFG (code page 437) as the board check shows it: in double quotes, each
/// byte as its code page 437 glyph, a blank as "␠" so that blanks at either end can be seen,
/// and a control character (0 to 31, 127) as \xHH.
std::string shownSetting(std::string_view cp437);

/// A name from the configuration or the environment (code page 437) in a sentence: each byte
/// as its glyph, blanks as they are, a control character as \xHH.
std::string shownName(std::string_view cp437);

/// A path of this system (bytes, most often UTF-8): valid UTF-8 as it is, a control character
/// or a byte that is no part of a UTF-8 character as \xHH.
std::string shownPath(std::string_view path);

/// The lines `utf8` (as the functions above give them) for a device that shows a one-byte code
/// page, the Windows console: `byteFor(character)` gives the code page's byte (128 to 255) for
/// one UTF-8 character, or -1 when the code page lacks it. ASCII stays as it is, a character the
/// code page has becomes its byte, the blank mark "␠" the code page's middle dot "·" (or "_"
/// where it has none), a code page 437 glyph it lacks the glyph's ASCII stand-in, anything else
/// "?": one byte for each character, so that the columns stay.
std::string shownInCodePage(std::string_view utf8,
                            const std::function<int(std::string_view)>& byteFor);

/// Whether `bytes` hold a character of more than one byte in UTF-8 and no byte of 128 and above
/// that is not part of one: text that a UTF-8 editor wrote.
bool looksLikeUtf8(std::string_view bytes);

}  // namespace callstats
