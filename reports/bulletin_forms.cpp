#include "reports/bulletin_forms.h"

#include "textio/charset/cp437.h"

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

// The colours of the title (line 2): the words, the board's name, the total.
std::string_view titleColour(const Text& text, std::size_t column, std::size_t nameLength) {
  const std::size_t nameEnd = kTitleStart + nameLength;
  if (column >= kTitleStart && column < nameEnd) return ansi::kName;
  const std::size_t totalStart = nameEnd + kTitleMiddle;
  if (column >= totalStart && column + kTitleEnd < text.size()) return ansi::kTotal;
  return ansi::kTitle;
}

// The colours of the graph's rows (lines 4 to 18): labels, the frame's sides, the marks.
std::string_view graphRowColour(std::size_t line, std::size_t column) {
  if (column < kLabelWidth) return ansi::kLabel;
  if (column == kLabelWidth || column == kRightSide) return ansi::kFrame;
  return barColour(kBottomEdgeLine - line);
}

// The colours of the bottom edge (line 19): the label 0, the frame, the words in it.
std::string_view bottomEdgeColour(std::size_t column) {
  if (column < kLabelWidth) return ansi::kLabel;
  if (column >= kAxisTextStart && column < kAxisTextEnd) return ansi::kAxisText;
  return ansi::kFrame;
}

// The colour of column `column` (from 0) of line `line` (from 0); empty for a blank, which
// keeps the colour before it (every colour has the same background).
std::string_view colourAt(const Text& text, std::size_t line, std::size_t column,
                          std::size_t nameLength, bool inCount) {
  if (text[column] == ' ') return {};
  if (line == kTitleLine) return titleColour(text, column, nameLength);
  if (line == kTopEdgeLine) return ansi::kFrame;
  if (line >= kTopRowLine && line < kBottomEdgeLine) return graphRowColour(line, column);
  if (line == kBottomEdgeLine) return bottomEdgeColour(column);
  if (line == kHoursLine) return ansi::kLabel;
  if (line >= kFirstSpeedLine) return inCount ? ansi::kSpeedCount : ansi::kSpeedLabel;
  return {};
}

// Where a speed line stands: a count is the digits that follow a label's colon and a blank.
class SpeedCounts {
 public:
  // Whether `c`, the next character of the line, is part of a count.
  bool inCount(char c) {
    const bool digit = c >= '0' && c <= '9';
    if (state_ == State::kAfterColon && digit) state_ = State::kCount;
    if ((state_ == State::kCount && !digit) || (c != ' ' && !digit)) state_ = State::kLabel;
    const bool counting = state_ == State::kCount;
    if (c == ':') state_ = State::kAfterColon;
    return counting;
  }

 private:
  enum class State { kLabel, kAfterColon, kCount } state_ = State::kLabel;
};

// Line `line` of the bulletin, `text`, with its colours, its filling and its end.
void appendAnsiLine(std::string& out, const Text& text, std::size_t line, std::size_t nameLength) {
  std::string_view current;
  SpeedCounts speed;
  for (std::size_t column = 0; column < text.size(); ++column) {
    const char c = text[column];
    std::string_view colour = colourAt(text, line, column, nameLength, speed.inCount(c));
    if (column == 0 && colour.empty()) colour = ansi::kBlank;
    if (!colour.empty() && colour != current) {
      out.append("\x1b[").append(colour).append("m");
      current = colour;
    }
    const auto code = static_cast<unsigned char>(c);
    out.push_back(isControlCode(code) ? cp437StandIn(code) : c);
  }
  if (text.empty()) out.append("\x1b[").append(ansi::kBlank).append("m");
  if (text.size() < kAnsiFormWidth) out.append(kAnsiFormWidth - text.size(), ' ');
  out.append("\x1b[0m").append(kLineEnd);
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
  for (const Text& line : lines) {
    appendCp437Glyphs(out, line);
    out.append(kLineEnd);
  }
  return out;
}

std::string asciiBulletin(const std::vector<Text>& lines) {
  std::string out;
  for (const Text& line : lines) {
    for (const char c : line) out.push_back(cp437StandIn(static_cast<unsigned char>(c)));
    out.append(kLineEnd);
  }
  return out;
}

std::string ansiBulletin(const std::vector<Text>& lines, std::size_t nameLength) {
  std::string out;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    appendAnsiLine(out, lines[line], line, nameLength);
  }
  return out;
}

}  // namespace callstats
