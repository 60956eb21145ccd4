// The locale's codeset and the iconv conversion of every glyph into it.
#include "textio/charset/charset_posix.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "textio/core/text.h"

namespace callstats {

namespace {

bool isUtf8Name(std::string_view codeset) {
  return equalIgnoringAsciiCase(codeset, "UTF-8") || equalIgnoringAsciiCase(codeset, "UTF8");
}

// The codeset part of a locale name ("en_US.ISO-8859-1@euro" gives "ISO-8859-1"), empty when
// the name has none.
std::string codesetOfName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

// The locale name the environment gives for LC_CTYPE, in the order setlocale looks.
std::string environmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string localeCodeset() {
  // setlocale's answer is overwritten by the next call: keep a copy to go back to.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else {
    // Not installed: the name still tells the terminal's character set.
    codeset = codesetOfName(environmentLocaleName());
    if (codeset.empty()) codeset = nl_langinfo(CODESET);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

// The one byte `glyph` (UTF-8) becomes in the converter's set, or -1.
int singleByteOf(iconv_t converter, std::string_view glyph) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
  char in[8];
  const std::size_t inSize = glyph.copy(in, sizeof in);
  char out[16];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = inSize;
  std::size_t outLeft = sizeof out;
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return -1;
  }
  // A stateful set may need bytes to return to its initial state: they count too.
  if (iconv(converter, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return -1;
  }
  if (sizeof out - outLeft != 1) return -1;
  return static_cast<unsigned char>(out[0]);
}

}  // namespace

GlyphSet glyphSetForCodeset(const std::string& codeset) {
  if (isUtf8Name(codeset)) return GlyphSet::utf8();
  const iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return GlyphSet::asciiStandIns();
  GlyphSet set = GlyphSet::singleByte(
      [converter](std::string_view glyph) { return singleByteOf(converter, glyph); });
  iconv_close(converter);
  return set;
}

GlyphSet terminalGlyphSet() {
  static const GlyphSet set = glyphSetForCodeset(localeCodeset());
  return set;
}

bool terminalIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

}  // namespace callstats
