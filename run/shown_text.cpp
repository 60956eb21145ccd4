#include "run/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "textio/charset/cp437.h"

namespace callstats {

namespace {

bool isControl(unsigned char byte) { return byte < 32 || byte == 127; }

/// U+2420 SYMBOL FOR SPACE, in UTF-8: the mark of a blank in a setting.
constexpr std::string_view kBlankMark = "\xE2\x90\xA0";
/// U+00B7 MIDDLE DOT, in UTF-8: the blank mark's stand-in in a one-byte code page.
constexpr std::string_view kMiddleDot = "\xC2\xB7";

void appendCode(std::string& out, unsigned char byte) {
  // Room for four characters and the closing null: byte 27 becomes \x1B.
  char code[5];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  out += code;
}

/// The length of the UTF-8 character at the start of `bytes` (2 to 4 bytes, no overlong form,
/// no surrogate, at most U+10FFFF), or 0 when none starts there.
std::size_t utf8Length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length;
  uint32_t value;
  // C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF, so neither
  // counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by length: E0 80 AF decodes to 0x2F, which is below 0x800, so it is refused as
  // overlong.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

std::string glyphs(std::string_view cp437, bool markBlanks) {
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (markBlanks && byte == ' ') {
      out += kBlankMark;
    } else if (isControl(byte)) {
      appendCode(out, byte);
    } else {
      out += cp437Glyph(byte);
    }
  }
  return out;
}

}  // namespace

std::string shownSetting(std::string_view cp437) { return '"' + glyphs(cp437, true) + '"'; }

std::string shownName(std::string_view cp437) { return glyphs(cp437, false); }

std::string shownPath(std::string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 128) {
      if (isControl(byte)) {
        appendCode(out, byte);
      } else {
        out.push_back(path[i]);
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8Length(path.substr(i));
    if (length == 0) {
      appendCode(out, byte);
      // Stepping a single byte lets a valid character right behind a stray byte still be found.
      ++i;
    } else {
      out.append(path.substr(i, length));
      i += length;
    }
  }
  return out;
}

namespace {

/// The code page's byte for `character`, or -1: only bytes 128 to 255 count, as a character
/// beyond ASCII that a code page gives as an ASCII byte is a look-alike, not the character.
int highByteFor(const std::function<int(std::string_view)>& byteFor, std::string_view character) {
  const int byte = byteFor(character);
  return byte >= 128 && byte <= 255 ? byte : -1;
}

/// What stands for `character` (beyond ASCII) where the code page lacks it.
char standInFor(std::string_view character, const std::function<int(std::string_view)>& byteFor) {
  if (character == kBlankMark) {
    const int dot = highByteFor(byteFor, kMiddleDot);
    return dot >= 0 ? static_cast<char>(dot) : '_';
  }
  for (int code = 128; code < 256; ++code) {
    if (cp437Glyph(static_cast<uint8_t>(code)) == character) {
      return cp437StandIn(static_cast<uint8_t>(code));
    }
  }
  return '?';
}

}  // namespace

std::string shownInCodePage(std::string_view utf8,
                            const std::function<int(std::string_view)>& byteFor) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 128) {
      out.push_back(utf8[i++]);
      continue;
    }
    const std::size_t length = std::max<std::size_t>(utf8Length(utf8.substr(i)), 1);
    const std::string_view character = utf8.substr(i, length);
    const int byte = length > 1 ? highByteFor(byteFor, character) : -1;
    out.push_back(byte >= 0 ? static_cast<char>(byte) : standInFor(character, byteFor));
    i += length;
  }
  return out;
}

bool looksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 128) {
      ++i;
      continue;
    }
    const std::size_t length = utf8Length(bytes.substr(i));
    if (length == 0) return false;
    multiByte = true;
    i += length;
  }
  // Plain ASCII gives false, since it reads the same in both encodings.
  return multiByte;
}

}  // namespace callstats
