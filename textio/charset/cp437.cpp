// One table for every place that shows code page 437 text: the screen back-ends and TYPE.
#include "textio/charset/cp437.h"

namespace callstats {

namespace {

// The PC's character generator shows a glyph for every code, control codes included.
// clang-format off
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 0-15
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 16-31
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 32-47
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 48-63
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 64-79
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 80-95
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 96-111
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 112-127
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 128-143
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 144-159
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // 160-175
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // 176-191
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // 192-207
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // 208-223
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // 224-239
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",
    "\xC2\xA0",  // 240-255: the last is a no-break space
};
// clang-format on

// One ASCII character per code, for terminals whose character set lacks the glyph.
// clang-format off
constexpr std::string_view kStandIns =
    " oo******oomfdd*"  // 0-15: faces, suits, bullets, circles, male, female, notes, sun
    "><|!PS-|^v><L-^v"  // 16-31: triangles, arrows, marks, bar, right angle
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 32-63
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 64-95
    "`abcdefghijklmnopqrstuvwxyz{|}~^"  // 96-127: the house is ^
    "CueaaaaceeeiiiAA"  // 128-143: accented letters
    "EaAooouuyOUcLYPf"  // 144-159: accented letters, currency
    "aiounNao?--?\?!<>"  // 160-175: accented letters, ordinals, signs, fractions, guillemets
    ":::|++++++|+++++"  // 176-191: shades, box pieces
    "++++-++++++++-++"  // 192-207: box pieces
    "+++++++++++#####"  // 208-223: box pieces, blocks
    "aBrnEoutOOOd8oen"  // 224-239: Greek look-alikes
    "=+><||/~o..vn2# "; // 240-255: signs, the square, a no-break space
// clang-format on
static_assert(kStandIns.size() == 256);

bool isPlainAscii(unsigned char c) { return c >= 32 && c < 127; }

// Appends `text` with runs of printable ASCII copied whole (progress lines are nothing else) and
// every other byte as `glyphOf` gives it.
template <typename GlyphOf>
void appendGlyphs(std::string& out, std::string_view text, const GlyphOf& glyphOf) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && isPlainAscii(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    if (run == text.size()) break;
    out.append(glyphOf(static_cast<unsigned char>(text[run])));
    i = run + 1;
  }
}

// A byte a device takes as a control code: C0, DEL and, where they are controls, C1.
bool isControlByte(int byte, GlyphSet::HighBytes high) {
  const bool c1 = byte >= 0x80 && byte <= 0x9F;
  return byte < 0x20 || byte == 0x7F || (c1 && high == GlyphSet::HighBytes::kControls);
}

}  // namespace

std::string_view cp437Glyph(uint8_t code) { return kGlyphs[code]; }

void appendCp437Glyphs(std::string& out, std::string_view text) {
  appendGlyphs(out, text, [](unsigned char code) { return kGlyphs[code]; });
}

char cp437StandIn(uint8_t code) { return kStandIns[code]; }

void GlyphSet::set(uint8_t code, std::string_view bytes) {
  bytes.copy(bytes_[code].data(), kMaxGlyphBytes);
  lengths_[code] = static_cast<uint8_t>(bytes.size());
}

const GlyphSet& GlyphSet::utf8() {
  static const GlyphSet set = [] {
    GlyphSet s;
    s.utf8_ = true;
    for (int code = 0; code < 256; ++code) s.set(static_cast<uint8_t>(code), kGlyphs[code]);
    return s;
  }();
  return set;
}

GlyphSet GlyphSet::singleByte(const std::function<int(std::string_view)>& byteFor, HighBytes high) {
  GlyphSet s = asciiStandIns();
  for (int code = 128; code < 256; ++code) {
    const int byte = byteFor(kGlyphs[code]);
    if (byte < 0 || byte > 0xFF || isControlByte(byte, high)) continue;
    const char c = static_cast<char>(byte);
    s.set(static_cast<uint8_t>(code), std::string_view(&c, 1));
  }
  return s;
}

GlyphSet GlyphSet::asciiStandIns() {
  GlyphSet s;
  for (int code = 0; code < 256; ++code) {
    const char c = kStandIns[code];
    s.set(static_cast<uint8_t>(code), std::string_view(&c, 1));
  }
  return s;
}

void GlyphSet::append(std::string& out, std::string_view cp437Bytes) const {
  appendGlyphs(out, cp437Bytes, [this](unsigned char code) { return glyph(code); });
}

}  // namespace callstats
