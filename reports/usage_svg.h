// The busy-hours chart as a self-contained SVG picture for the board's web page.
#pragma once

#include <string>
#include <string_view>

#include "analysis/call_tally.h"
#include "textio/core/text.h"

namespace callstats {

/// The chart's geometry in the picture's own units (its viewBox), for the picture and its tests.
namespace svg {
inline constexpr int kWidth = 800;
inline constexpr int kHeight = 500;
inline constexpr int kPlotLeft = 60;
inline constexpr int kPlotTop = 60;
inline constexpr int kPlotBottom = 380;
inline constexpr int kSlotWidth = 15;  // 48 half-hours across 720 units
inline constexpr std::string_view kFirstHalfColour = "#1f5fbf";
inline constexpr std::string_view kSecondHalfColour = "#5b8fd6";
}  // namespace svg

/// The count scale for a busiest half-hour of `peak` calls: its top is the smallest multiple
/// of the step (1, 2 or 5 times a power of ten, at most 8 steps) that is at least `peak`; one
/// step up to 1 for a peak of 0.
struct SvgScale {
  int top;
  int steps;
};
SvgScale svgScale(int peak);

/// The chart: 48 half-hour bars on an hour axis with a count scale, the title with the board's
/// name (code page 437) and the total, the speed summary; <title> and <desc> for screen readers,
/// a viewBox so that it scales; no script, no font or file from outside. A `window` ("7 days,
/// 03-05-1991 to 03-11-1991") ends the title with " in " and it.
std::string usageSvg(const Text& systemName, const CallTally& tally, std::string_view window = {});

/// `text` (UTF-8) as XML character data or an attribute value: & < > " ' escaped, and control
/// characters that XML does not allow replaced by U+FFFD.
std::string xmlText(std::string_view text);

}  // namespace callstats
