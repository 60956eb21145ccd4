#include "reports/usage_svg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "reports/sysop_report.h"
#include "reports/usage_bulletin.h"
#include "textio/charset/cp437.h"

namespace callstats {

namespace {

// 380 - 60 = 320 units, the height of a bar that reaches the top of the scale.
constexpr int kPlotHeight = svg::kPlotBottom - svg::kPlotTop;
// Taken off each slot's 15 units, half on each side, which leaves bars 12 wide.
constexpr int kBarGap = 3;

struct SpeedShown {
  std::string_view label;
  BaudClass baudClass;
};
// An entry's place here is its place in the picture: the outer index picks the line, the inner one
// the column.
constexpr std::array<std::array<SpeedShown, 3>, 2> kSpeedLines = {{
    {{{"Console", BaudClass::Local},
      {"300 baud", BaudClass::Baud300},
      {"1200 baud", BaudClass::Baud1200}}},
    {{{"2400 baud", BaudClass::Baud2400},
      {"4800 baud", BaudClass::Baud4800},
      {"9600 baud", BaudClass::Baud9600}}},
}};

std::string decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string number(int value) { return std::to_string(value); }

// The label of a half-hour in plain words: "2:00 to 2:30 PM".
std::string spokenLabel(int16_t slot) {
  std::string label;
  for (const char c : slotLabel(slot)) {
    // Drops the blank in front of a one-digit hour and the second of two in a row, so " 2:00 to
    // 2:30 PM :" is left with single blanks.
    if (c == ' ' && (label.empty() || label.back() == ' ')) continue;
    label.push_back(c);
  }
  return label.substr(0, label.size() - 2);  // without " :"
}

std::string calls(int count) { return number(count) + (count == 1 ? " call" : " calls"); }

// The title's font size where it fits, and the smallest it is made (the chart's other words).
constexpr int kTitleSize = 18;
constexpr int kTitleMinSize = 12;
// The width the title may take, centred, in the picture's units.
constexpr int kTitleRoom = svg::kWidth - 60;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr int kEllipsisWidth = 100;

// The advance width of each code page 437 glyph in hundredths of an em, rounded up: the wider
// of two common sans-serif bold faces (DejaVu Sans Bold, Liberation Sans Bold), so a text
// measured with it is at least as wide as it is drawn in either.
constexpr std::array<uint8_t, 256> kGlyphWidths = {
    35,  105, 106, 90, 90, 90,  90,  64,  85, 88, 98,  90,  75,  64,  90,  92,  // 0-15
    99,  99,  84,  63, 64, 56,  100, 84,  84, 84, 100, 100, 98,  100, 99,  99,  // 16-31
    35,  46,  53,  84, 70, 101, 88,  31,  46, 46, 53,  84,  38,  42,  38,  37,  // 32-47
    70,  70,  70,  70, 70, 70,  70,  70,  70, 70, 40,  40,  84,  84,  84,  62,  // 48-63
    100, 78,  77,  74, 84, 69,  69,  83,  84, 38, 56,  78,  64,  100, 84,  86,  // 64-79
    74,  86,  78,  73, 69, 82,  78,  111, 78, 73, 73,  46,  37,  46,  84,  56,  // 80-95
    50,  68,  72,  60, 72, 68,  44,  72,  72, 35, 35,  67,  35,  105, 72,  69,  // 96-111
    72,  72,  50,  60, 48, 72,  66,  93,  65, 66, 59,  72,  37,  72,  84,  72,  // 112-127
    74,  72,  68,  68, 68, 68,  68,  60,  68, 68, 68,  35,  35,  35,  78,  78,  // 128-143
    69,  105, 109, 69, 69, 69,  72,  72,  66, 86, 82,  70,  70,  70,  152, 56,  // 144-159
    68,  35,  69,  72, 72, 84,  57,  57,  62, 84, 84,  104, 104, 46,  65,  65,  // 160-175
    77,  77,  77,  63, 71, 71,  71,  71,  71, 71, 71,  71,  71,  71,  71,  71,  // 176-191
    71,  71,  71,  71, 71, 71,  71,  71,  71, 71, 71,  71,  71,  71,  71,  71,  // 192-207
    71,  71,  71,  71, 71, 71,  71,  71,  71, 71, 71,  77,  77,  77,  77,  77,  // 208-223
    69,  72,  64,  80, 69, 78,  74,  64,  86, 86, 86,  69,  84,  79,  56,  82,  // 224-239
    84,  84,  84,  84, 61, 61,  84,  84,  50, 38, 38,  67,  46,  44,  95,  35,  // 240-255
};

// The width of the code page 437 text `text` in hundredths of an em.
int widthOf(std::string_view text) {
  int width = 0;
  for (const char c : text) width += kGlyphWidths[static_cast<unsigned char>(c)];
  return width;
}

// The code page 437 text `text` as the PC shows it, in UTF-8 and escaped for XML: a control
// byte is its PC symbol, never a control.
std::string shownText(std::string_view text) {
  std::string glyphs;
  appendCp437Glyphs(glyphs, text);
  return xmlText(glyphs);
}

// The title as drawn: at the largest size up to 18 at which it fits in the room; where it does
// not fit even at 12, the name is cut with an ellipsis so that it does.
struct DrawnTitle {
  std::string text;  // XML character data
  int fontSize;
};
DrawnTitle drawnTitle(std::string_view before, std::string_view name, std::string_view after) {
  const int fixed = widthOf(before) + widthOf(after);
  const int whole = fixed + widthOf(name);
  const int size = std::min(kTitleSize, kTitleRoom * 100 / whole);
  if (size >= kTitleMinSize) {
    return {shownText(before) + shownText(name) + shownText(after), size};
  }
  int room = kTitleRoom * 100 / kTitleMinSize - fixed - kEllipsisWidth;
  std::size_t kept = 0;
  while (kept < name.size() && kGlyphWidths[static_cast<unsigned char>(name[kept])] <= room) {
    room -= kGlyphWidths[static_cast<unsigned char>(name[kept])];
    ++kept;
  }
  return {shownText(before) + shownText(name.substr(0, kept)) + std::string(kEllipsis) +
              shownText(after),
          kTitleMinSize};
}

// The sentence that names the busiest half-hours (those of `peak` calls) for a screen reader.
std::string busiestText(const CallTally& tally, int peak) {
  if (peak <= 0) return "No call falls in any half-hour.";
  std::string busiest;
  int busiestCount = 0;
  for (int16_t slot = 0; slot < kDaySlots; ++slot) {
    if (tally.slotCalls.at(slot) == peak) {
      busiest += (busiest.empty() ? "" : ", ") + spokenLabel(slot);
      ++busiestCount;
    }
  }
  if (busiestCount == 1)
    return "The busiest half-hour is " + busiest + ", with " + calls(peak) + ".";
  return "The busiest half-hours are " + busiest + ", with " + calls(peak) + " each.";
}

}  // namespace

SvgScale svgScale(int peak) {
  // A top and a step count of 1 keep the divisions in usageSvg away from zero on a day without
  // calls.
  if (peak <= 0) return {1, 1};
  for (int power = 1;; power *= 10) {
    for (const int factor : {1, 2, 5}) {
      const int step = factor * power;
      // Rounds up to whole steps. The steps are tried in rising order, so the first that fits is
      // the smallest: a peak of 37 needs 37 steps of 1, 19 of 2 or 8 of 5, which gives a top of
      // 40. A peak of 41 would need 9 steps of 5, so it takes 5 steps of 10 and a top of 50.
      const int steps = (peak + step - 1) / step;
      if (steps <= 8) return {steps * step, steps};
    }
  }
}

std::string xmlText(std::string_view text) {
  std::string out;
  // Looks at each input character once, so the ampersands it puts out are not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 allows only tab, line feed and carriage return below 0x20. The cast keeps the
        // bytes of longer UTF-8 characters out of this branch.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += "\xEF\xBF\xBD";
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

std::string usageSvg(const Text& systemName, const CallTally& tally, std::string_view window) {
  const std::string name = shownText(systemName);
  const int total = speedTotal(tally);
  const int peak = computeGraphScale(tally.slotCalls).peak;
  const SvgScale scale = svgScale(peak);
  const int top = scale.top;
  const std::string_view titleStart = "Call Statistics Graph for ";
  const std::string titleEnd = ", representing " + number(total) + " Calls" +
                               (window.empty() ? std::string() : " in " + std::string(window));
  const std::string title = std::string(titleStart) + name + titleEnd;
  const DrawnTitle drawn = drawnTitle(titleStart, systemName, titleEnd);

  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(svg::kWidth) +
                    "\" height=\"" + number(svg::kHeight) + "\" viewBox=\"0 0 " +
                    number(svg::kWidth) + " " + number(svg::kHeight) +
                    "\" role=\"img\" aria-labelledby=\"title desc\">\n";
  out += "<title id=\"title\">" + title + "</title>\n";
  out +=
      "<desc id=\"desc\">Bar chart of the calls in each half-hour of the day, midnight to "
      "midnight. " +
      busiestText(tally, peak) + "</desc>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<g font-family=\"sans-serif\" fill=\"#222222\">\n";
  out += "<text x=\"" + number(svg::kWidth / 2) + "\" y=\"32\" font-size=\"" +
         number(drawn.fontSize) + "\" font-weight=\"bold\" text-anchor=\"middle\">" + drawn.text +
         "</text>\n";

  // The count scale: a grid line and its number at every step, the numbers a size smaller so
  // that five digits keep clear of the axis's words.
  const int ticks = scale.steps;
  out += "<g font-size=\"11\" text-anchor=\"end\">\n";
  for (int t = 0; t <= ticks; ++t) {
    const int value = top * t / ticks;
    const double y = svg::kPlotBottom - static_cast<double>(kPlotHeight) * t / ticks;
    out += "<line x1=\"" + number(svg::kPlotLeft) + "\" x2=\"" +
           number(svg::kPlotLeft + kDaySlots * svg::kSlotWidth) + "\" y1=\"" + decimal(y) +
           "\" y2=\"" + decimal(y) + "\" stroke=\"" + (t == 0 ? "#444444" : "#dddddd") +
           "\" stroke-width=\"1\"/>\n";
    out += "<text x=\"" + number(svg::kPlotLeft - 5) + "\" y=\"" + decimal(y + 4) + "\">" +
           number(value) + "</text>\n";
  }
  out += "</g>\n";
  out += "<text font-size=\"12\" transform=\"translate(15 " +
         number((svg::kPlotTop + svg::kPlotBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">Calls per half-hour</text>\n";

  // The bars, each with its half-hour and count for a pointer or a screen reader.
  out += "<g stroke=\"none\">\n";
  for (int16_t slot = 0; slot < kDaySlots; ++slot) {
    const int count = tally.slotCalls.at(slot);
    if (count <= 0) continue;
    const double height = static_cast<double>(kPlotHeight) * count / top;
    const double x = svg::kPlotLeft + slot * svg::kSlotWidth + kBarGap / 2.0;
    out += "<rect x=\"" + decimal(x) + "\" y=\"" + decimal(svg::kPlotBottom - height) +
           "\" width=\"" + number(svg::kSlotWidth - kBarGap) + "\" height=\"" + decimal(height) +
           "\" fill=\"" +
           std::string(slot % 2 == 0 ? svg::kFirstHalfColour : svg::kSecondHalfColour) +
           "\"><title>" + spokenLabel(slot) + ": " + calls(count) + "</title></rect>\n";
  }
  out += "</g>\n";

  // The hour axis: each hour's number under its two half-hours.
  out += "<g font-size=\"12\" text-anchor=\"middle\">\n";
  for (int hour = 0; hour < kDaySlots / 2; ++hour) {
    out += "<text x=\"" + number(svg::kPlotLeft + hour * 2 * svg::kSlotWidth + svg::kSlotWidth) +
           "\" y=\"" + number(svg::kPlotBottom + 18) + "\">" + number(hour) + "</text>\n";
  }
  out += "<text x=\"" + number(svg::kPlotLeft + kDaySlots * svg::kSlotWidth / 2) + "\" y=\"" +
         number(svg::kPlotBottom + 38) + "\">Hour of the day</text>\n";
  out += "</g>\n";

  // The speed summary.
  out += "<g font-size=\"14\">\n";
  for (std::size_t line = 0; line < kSpeedLines.size(); ++line) {
    for (std::size_t i = 0; i < kSpeedLines[line].size(); ++i) {
      const SpeedShown& speed = kSpeedLines[line][i];
      out += "<text x=\"" + number(svg::kPlotLeft + 240 * static_cast<int>(i)) + "\" y=\"" +
             number(452 + 24 * static_cast<int>(line)) + "\">" + std::string(speed.label) + ": " +
             number(tally.baudCalls.at(static_cast<int32_t>(speed.baudClass))) + "</text>\n";
    }
  }
  out += "</g>\n</g>\n</svg>\n";
  return out;
}

}  // namespace callstats
