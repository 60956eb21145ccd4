/*
 * Turns the finished code page 437 lines of the bulletin into one string of bytes, as UTF-8, 7-bit
 * ASCII or ANSI colour. The first two convert character by character; the ANSI form keeps the
 * bytes and inserts colour sequences between them. Those colours are picked by position, not by
 * meaning, so the line and column constants must change together with the layout that
 * usageBulletinLines gives.
 */
#include "reports/bulletin_forms.h"

#include "textio/console/cp437.h"

namespace callstats {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Lines of the bulletin (from 0) and the places in them that the colours follow.
constexpr std::size_t kTitleLine = 1;
constexpr std::size_t kTopEdgeLine = 2;
constexpr std::size_t kTopRowLine = 3;
constexpr std::size_t kBottomEdgeLine = 18;
constexpr std::size_t kHoursLine = 19;
constexpr std::size_t kFirstSpeedLine = 21;
constexpr std::size_t kTitleStart = 31;   // "     Call Statistics Graph for "
constexpr std::size_t kTitleMiddle = 15;  // ", representing "
constexpr std::size_t kTitleEnd = 6;      // " Calls"
constexpr std::size_t kLabelWidth = 3;
constexpr std::size_t kRightSide = 77;
constexpr std::size_t kAxisTextStart = 22;
// Exclusive, like the other ends here: the axis words take columns 22 to 57.
constexpr std::size_t kAxisTextEnd = 58;

// The colour of the marks on graph row `row` (1 to 14, 15 the top row).
std::string_view barColour(std::size_t row) {
  if (row <= 5) return ansi::kBarLow;
  if (row <= 10) return ansi::kBarMid;
  return ansi::kBarHigh;
}

// The colour of column `column` (from 0) of line `line` (from 0); empty for a blank, which
// looks the same in every colour.
std::string_view colourAt(const Text& text, std::size_t line, std::size_t column,
                          std::size_t nameLength, bool inCount) {
  if (text[column] == ' ') return {};
  if (line == kTitleLine) {
    // The name's width varies, so what follows is counted from its end: a name of 5 bytes fills
    // columns 31 to 35 and the total starts at 36 + 15 = 51.
    const std::size_t nameEnd = kTitleStart + nameLength;
    if (column >= kTitleStart && column < nameEnd) return ansi::kName;
    const std::size_t totalStart = nameEnd + kTitleMiddle;
    // The total's width varies too, so its end is measured from the back: in a line of 60 bytes it
    // takes columns 51 to 53.
    if (column >= totalStart && column + kTitleEnd < text.size()) return ansi::kTotal;
    return ansi::kTitle;
  }
  if (line == kTopEdgeLine) return ansi::kFrame;
  if (line >= kTopRowLine && line < kBottomEdgeLine) {
    if (column < kLabelWidth) return ansi::kLabel;
    if (column == kLabelWidth || column == kRightSide) return ansi::kFrame;
    return barColour(kBottomEdgeLine - line);
  }
  if (line == kBottomEdgeLine) {
    if (column < kLabelWidth) return ansi::kLabel;
    if (column >= kAxisTextStart && column < kAxisTextEnd) return ansi::kAxisText;
    return ansi::kFrame;
  }
  if (line == kHoursLine) return ansi::kLabel;
  if (line >= kFirstSpeedLine) return inCount ? ansi::kSpeedCount : ansi::kSpeedLabel;
  return {};
}

}  // namespace

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, codes above 127 are negative and would pass the test below as ASCII.
    const auto code = static_cast<unsigned char>(c);
    if (code < 128) {
      out.push_back(c);
    } else {
      out.append(cp437Glyph(code));
    }
  }
  return out;
}

std::string utf8Bulletin(const std::vector<Text>& lines) {
  std::string out;
  for (const Text& line : lines) out.append(cp437ToUtf8(line)).append(kLineEnd);
  return out;
}

std::string asciiBulletin(const std::vector<Text>& lines) {
  std::string out;
  for (const Text& line : lines) {
    for (const char c : line) {
      const auto code = static_cast<unsigned char>(c);
      out.push_back(code < 128 ? c : cp437StandIn(code));
    }
    out.append(kLineEnd);
  }
  return out;
}

std::string ansiBulletin(const std::vector<Text>& lines, std::size_t nameLength) {
  std::string out;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const Text& text = lines[line];
    // Starts empty on each line because the SGR 0 at the line's end drops the colour; the first
    // mark must set it again.
    std::string_view current;
    // On a speed line a count is the digits that follow a label's colon and a blank.
    enum class Speed { kLabel, kAfterColon, kCount } speed = Speed::kLabel;
    for (std::size_t column = 0; column < text.size(); ++column) {
      const char c = text[column];
      const bool digit = c >= '0' && c <= '9';
      if (speed == Speed::kAfterColon && digit) speed = Speed::kCount;
      // Blanks keep kAfterColon, any other non-digit ends it. In "1200: 45" the digits of 1200
      // stay a label, as no colon came before them, and 45 is the count.
      if ((speed == Speed::kCount && !digit) || (c != ' ' && !digit)) speed = Speed::kLabel;
      const std::string_view colour =
          colourAt(text, line, column, nameLength, speed == Speed::kCount);
      if (!colour.empty() && colour != current) {
        out.append("\x1b[").append(colour).append("m");
        current = colour;
      }
      out.push_back(c);
      // Set after the colon is coloured, so the colon itself still belongs to the label.
      if (c == ':') speed = Speed::kAfterColon;
    }
    out.append("\x1b[0m").append(kLineEnd);
  }
  return out;
}

}  // namespace callstats
