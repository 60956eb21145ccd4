#include "reports/usage_svg.h"

#include <array>
#include <cstdio>

#include "reports/bulletin_forms.h"
#include "reports/sysop_report.h"
#include "reports/usage_bulletin.h"

namespace callstats {

namespace {

constexpr int kPlotHeight = svg::kPlotBottom - svg::kPlotTop;
constexpr int kBarGap = 3;

struct SpeedShown {
  std::string_view label;
  BaudClass baudClass;
};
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
    if (c == ' ' && (label.empty() || label.back() == ' ')) continue;
    label.push_back(c);
  }
  return label.substr(0, label.size() - 2);  // without " :"
}

std::string calls(int count) { return number(count) + (count == 1 ? " call" : " calls"); }

}  // namespace

SvgScale svgScale(int peak) {
  if (peak <= 0) return {1, 1};
  for (int power = 1;; power *= 10) {
    for (const int factor : {1, 2, 5}) {
      const int step = factor * power;
      const int steps = (peak + step - 1) / step;
      if (steps <= 8) return {steps * step, steps};
    }
  }
}

std::string xmlText(std::string_view text) {
  std::string out;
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
  const std::string name = xmlText(cp437ToUtf8(systemName));
  const int total = speedTotal(tally);
  const int peak = computeGraphScale(tally.slotCalls).peak;
  const SvgScale scale = svgScale(peak);
  const int top = scale.top;
  const std::string title = "Call Statistics Graph for " + name + ", representing " +
                            number(total) + " Calls" +
                            (window.empty() ? std::string() : " in " + std::string(window));

  std::string busiest;
  for (int16_t slot = 0; slot < kDaySlots && peak > 0; ++slot) {
    if (tally.slotCalls.at(slot) == peak) {
      busiest += (busiest.empty() ? "" : ", ") + spokenLabel(slot);
    }
  }

  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(svg::kWidth) +
                    "\" height=\"" + number(svg::kHeight) + "\" viewBox=\"0 0 " +
                    number(svg::kWidth) + " " + number(svg::kHeight) +
                    "\" role=\"img\" aria-labelledby=\"title desc\">\n";
  out += "<title id=\"title\">" + title + "</title>\n";
  out +=
      "<desc id=\"desc\">Bar chart of the calls in each half-hour of the day, midnight to "
      "midnight. " +
      (peak > 0 ? "The busiest half-hour" +
                      std::string(busiest.find(',') == std::string::npos ? " is " : "s are ") +
                      busiest + ", with " + calls(peak) + " each."
                : std::string("No call falls in any half-hour.")) +
      "</desc>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += "<g font-family=\"sans-serif\" fill=\"#222222\">\n";
  out += "<text x=\"" + number(svg::kWidth / 2) +
         "\" y=\"32\" font-size=\"18\" font-weight=\"bold\" text-anchor=\"middle\">" + title +
         "</text>\n";

  // The count scale: a grid line and its number at every step.
  const int ticks = scale.steps;
  out += "<g font-size=\"12\" text-anchor=\"end\">\n";
  for (int t = 0; t <= ticks; ++t) {
    const int value = top * t / ticks;
    const double y = svg::kPlotBottom - static_cast<double>(kPlotHeight) * t / ticks;
    out += "<line x1=\"" + number(svg::kPlotLeft) + "\" x2=\"" +
           number(svg::kPlotLeft + kDaySlots * svg::kSlotWidth) + "\" y1=\"" + decimal(y) +
           "\" y2=\"" + decimal(y) + "\" stroke=\"" + (t == 0 ? "#444444" : "#dddddd") +
           "\" stroke-width=\"1\"/>\n";
    out += "<text x=\"" + number(svg::kPlotLeft - 6) + "\" y=\"" + decimal(y + 4) + "\">" +
           number(value) + "</text>\n";
  }
  out += "</g>\n";
  out += "<text font-size=\"12\" transform=\"translate(18 " +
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
