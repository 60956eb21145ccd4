// Code page 437 as UTF-8: how screen cells and typed files look on a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace callstats {

/// The UTF-8 form of the glyph that the PC shows for `code`: a blank for 0, the PC's symbols
/// for 1 to 31 and 127, ASCII for 32 to 126 and the code page's characters for 128 to 255.
std::string_view cp437Glyph(uint8_t code);

/// Appends the glyphs of the code page 437 bytes `text` to `out`.
void appendCp437Glyphs(std::string& out, std::string_view text);

}  // namespace callstats
