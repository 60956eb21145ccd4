// Code page 437 on a terminal: its glyphs as UTF-8, their one-character ASCII stand-ins, and the
// glyph set a terminal's own character set gives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace callstats {

/// The UTF-8 form of the glyph that the PC shows for `code`: a blank for 0, the PC's symbols
/// for 1 to 31 and 127, ASCII for 32 to 126 and the code page's characters for 128 to 255.
std::string_view cp437Glyph(uint8_t code);

/// Appends the glyphs of the code page 437 bytes `text` to `out`.
void appendCp437Glyphs(std::string& out, std::string_view text);

/// The ASCII character that stands in for `code` where a terminal cannot show its glyph, always
/// one printable character so that columns stay where they are:
/// - 32 to 126: the character itself; 0 and 255 (a no-break space): a blank;
/// - the symbols of 1 to 31 and 127: faces o; card suits, bullets and the sun *; circles o;
///   male m, female f; notes d; arrows and triangles pointing right >, left <, up ^, down v;
///   up-down arrows |, left-right arrow -; double exclamation !; pilcrow P; section S;
///   bar -; right angle L; house ^;
/// - 128 to 175: accented letters their base letter (ae ligatures a and A), cent c, pound L,
///   yen Y, peseta P, florin f, ordinals a and o, inverted question mark ?, inverted
///   exclamation mark !, (reversed) not signs -, fractions ?, guillemets < and >;
/// - shades (176 to 178) :; box pieces (179 to 218) - for a horizontal line, | for a vertical
///   line, + for every corner and junction; blocks (219 to 223, 254) #;
/// - Greek (224 to 239), a Latin look-alike: alpha a, sharp s B, Gamma r, pi n, Sigma E,
///   sigma o, mu u, tau t, Phi, Theta and Omega O, delta d, infinity 8, phi o, epsilon e,
///   intersection n;
/// - signs (240 to 253): identical to =, plus-minus +, greater-equal >, less-equal <, integral
///   halves |, division /, almost equal ~, degree o, dots ., square root v, superscripts n
///   and 2.
char cp437StandIn(uint8_t code);

/// How the 256 code page 437 glyphs are written for one terminal: UTF-8, or a one-byte character
/// set with ASCII stand-ins for what it lacks.
class GlyphSet {
 public:
  /// UTF-8, the glyphs of cp437Glyph.
  static const GlyphSet& utf8();
  /// What the bytes 0x80 to 0x9F of a one-byte set are to the device that shows them: C1 control
  /// codes (a terminal that reads the bytes themselves), or the set's characters (the Windows
  /// console, which turns its code page's bytes into characters before it acts on any control).
  enum class HighBytes : uint8_t { kControls, kCharacters };

  /// A one-byte character set: `byteFor(utf8Glyph)` gives the set's byte (0 to 255) for a glyph,
  /// or -1 when the set has none. A glyph whose byte is below 0x20 or 0x7F (and 0x80 to 0x9F when
  /// `high` says they are controls) gets its stand-in instead (the device acts on those bytes as
  /// control codes), as does every glyph for codes 1 to 31 and 127; codes 32 to 126 are always
  /// themselves; code 0 is a blank.
  static GlyphSet singleByte(const std::function<int(std::string_view)>& byteFor,
                             HighBytes high = HighBytes::kControls);
  /// Every code its ASCII stand-in (a character set that is neither UTF-8 nor usable).
  static GlyphSet asciiStandIns();

  /// The bytes that show `code`. The view stays valid as long as this GlyphSet lives.
  std::string_view glyph(uint8_t code) const {
    return std::string_view(bytes_[code].data(), lengths_[code]);
  }
  /// Appends the glyphs of the code page 437 bytes `cp437Bytes` to `out`.
  void append(std::string& out, std::string_view cp437Bytes) const;
  bool isUtf8() const { return utf8_; }

 private:
  // A glyph is at most three bytes of UTF-8. Each set keeps its bytes in itself, so a copy needs
  // no re-pointing.
  static constexpr std::size_t kMaxGlyphBytes = 4;

  GlyphSet() = default;
  void set(uint8_t code, std::string_view bytes);

  std::array<std::array<char, kMaxGlyphBytes>, 256> bytes_{};
  std::array<uint8_t, 256> lengths_{};
  bool utf8_ = false;
};

}  // namespace callstats
