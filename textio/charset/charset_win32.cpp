// Each code page 437 glyph in a Windows code page, through the system's own conversions.
#include "textio/charset/charset_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <string_view>

namespace callstats {

namespace {

constexpr unsigned kUtf8CodePage = 65001;

}  // namespace

int codePageByteOf(unsigned codePage, std::string_view glyph) {
  wchar_t wide[4];
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, glyph.data(),
                                             static_cast<int>(glyph.size()), wide, 4);
  if (wideLength <= 0) return -1;
  char bytes[8];
  BOOL usedDefault = FALSE;
  // No best fit: a character the code page lacks is not shown as a look-alike of its choosing.
  const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, bytes,
                                         sizeof bytes, nullptr, &usedDefault);
  if (length != 1 || usedDefault) return -1;
  wchar_t back[4];
  const int backLength = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, 1, back, 4);
  if (backLength != wideLength || std::wmemcmp(back, wide, wideLength) != 0) return -1;
  return static_cast<unsigned char>(bytes[0]);
}

GlyphSet glyphSetForCodePage(unsigned codePage) {
  if (codePage == kUtf8CodePage) return GlyphSet::utf8();
  if (IsValidCodePage(codePage) == FALSE) return GlyphSet::asciiStandIns();
  return GlyphSet::singleByte(
      [codePage](std::string_view glyph) { return codePageByteOf(codePage, glyph); },
      GlyphSet::HighBytes::kCharacters);
}

}  // namespace callstats
