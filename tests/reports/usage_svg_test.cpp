/*
 * Renders whole charts with usageSvg and searches the returned text for titles, descriptions and
 * labels, while the axis scale and the XML escaping are also called directly. Tallies come from
 * the shared fixture, and the 23 calls of nightOwlTally turn up in the expected titles. The title
 * is read in two places: in full in the title element, and as drawn in the chart, where it may
 * shrink or be cut. No test leaves state for another, so their order does not matter.
 */
#include "reports/usage_svg.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "report_fixture.h"

namespace callstats {
namespace {

using testing::makeTally;

// The text between `open` and the next `close` in `svg`.
std::string between(const std::string& svg, const std::string& open, const std::string& close) {
  // An absent opening text gives "missing", which shows up in the failed comparison. With no
  // closing text, end is npos and substr clamps the huge count, so the rest of the document comes
  // back.
  const std::size_t start = svg.find(open);
  if (start == std::string::npos) return "missing";
  const std::size_t end = svg.find(close, start + open.size());
  return svg.substr(start + open.size(), end - start - open.size());
}

TEST(UsageSvgTest, TheScaleTopsThePeakInAtMostEightSteps) {
  // The step grows once a smaller one would need more than eight: 19 takes four steps of 5, since
  // steps of 2 would need ten. A peak of 0 still gets a top of 1.
  const struct {
    int peak;
    int top;
    int steps;
  } cases[] = {{0, 1, 1},  {1, 1, 1},   {7, 7, 7},     {8, 8, 8},
               {9, 10, 5}, {19, 20, 4}, {123, 140, 7}, {32767, 35000, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    const SvgScale scale = svgScale(c.peak);
    EXPECT_EQ(scale.top, c.top);
    EXPECT_EQ(scale.steps, c.steps);
  }
}

TEST(UsageSvgTest, TextIsEscapedForXml) {
  EXPECT_EQ(xmlText("<a href='x'>&\"\x01\t"),
            "&lt;a href=&apos;x&apos;&gt;&amp;&quot;\xef\xbf\xbd\t");
  const std::string svg = usageSvg("A&B <BBS>", testing::nightOwlTally());
  EXPECT_NE(svg.find("<title id=\"title\">Call Statistics Graph for A&amp;B &lt;BBS&gt;, "
                     "representing 23 Calls</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("9:00 to 9:30 AM: 7 calls"), std::string::npos);
}

TEST(UsageSvgTest, TheDescriptionSaysOneBusiestHalfHourOrSeveral) {
  struct Case {
    std::map<int32_t, int32_t> slots;
    std::string busiest;
  };
  // Keys count half-hours from midnight: 4 starts at 2:00 AM, 29 at 2:30 PM, and 47 ends at
  // midnight, written 12:00 PM.
  const Case cases[] = {
      {{{4, 19}, {5, 3}}, "The busiest half-hour is 2:00 to 2:30 AM, with 19 calls."},
      {{{4, 19}, {29, 19}},
       "The busiest half-hours are 2:00 to 2:30 AM, 2:30 to 3:00 PM, with 19 calls each."},
      {{{47, 1}}, "The busiest half-hour is 11:30 to 12:00 PM, with 1 call."},
      {{}, "No call falls in any half-hour."},
  };
  for (const Case& c : cases) {
    const std::string svg = usageSvg("Night Owl", makeTally(1, c.slots, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(between(svg, "midnight to midnight. ", "</desc>"), c.busiest);
  }
}

TEST(UsageSvgTest, TheTitleShrinksWithItsLengthAndALongNameIsCutWithAnEllipsis) {
  const CallTally tally = testing::nightOwlTally();
  const std::regex drawn("<text x=\"400\" y=\"32\" font-size=\"([0-9]+)\"[^>]*>([^<]*)</text>");
  struct Case {
    Text name;
    int smallest;
    int largest;
    bool cut;
  };
  const Case cases[] = {
      {"Night Owl", 18, 18, false},
      {Text(25, 'W'), 12, 17, false},
      {Text(255, 'W'), 12, 12, true},
      {Text(255, '\x9e'), 12, 12, true},  // the widest glyph, the peseta sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = usageSvg(c.name, tally);
    std::smatch title;
    ASSERT_TRUE(std::regex_search(svg, title, drawn)) << svg;
    const int size = std::stoi(title[1]);
    EXPECT_GE(size, c.smallest);
    EXPECT_LE(size, c.largest);
    const std::string whole = between(svg, "<title id=\"title\">", "</title>");
    // 49 is the fixed wording, 26 bytes before the name and 23 after it. Byte 9E becomes three
    // bytes of UTF-8, so that title has 765 + 49 = 814.
    EXPECT_EQ(whole.size(), c.name.size() * (c.name[0] == '\x9e' ? 3 : 1) + 49);
    if (c.cut) {
      const std::string end = "\xE2\x80\xA6, representing 23 Calls";
      EXPECT_TRUE(title[2].str().ends_with(end)) << title[2];
      EXPECT_EQ(whole.compare(0, title[2].length() - end.size(), title[2].str(), 0,
                              title[2].length() - end.size()),
                0);
    } else {
      EXPECT_EQ(title[2], whole);
    }
  }
}

TEST(UsageSvgTest, AControlByteOfTheNameIsItsPcSymbol) {
  const std::string svg = usageSvg("A\x1b[2J\x07\x7f\tB", testing::nightOwlTally());
  // The tab, which xmlText alone keeps, is a glyph here. The literal breaks before the B because
  // the hex escape would take that letter as another digit.
  EXPECT_NE(svg.find("<title id=\"title\">Call Statistics Graph for A\xE2\x86\x90[2J\xE2\x80\xA2"
                     "\xE2\x8C\x82\xE2\x97\x8B"
                     "B, representing"),
            std::string::npos)
      << svg;
}

TEST(UsageSvgTest, TheTitleSaysTheWindow) {
  const std::string svg =
      usageSvg("BBS", testing::nightOwlTally(), "7 days, 03-05-1991 to 03-11-1991");
  EXPECT_NE(svg.find("<title id=\"title\">Call Statistics Graph for BBS, representing 23 Calls "
                     "in 7 days, 03-05-1991 to 03-11-1991</title>"),
            std::string::npos);
}

}  // namespace
}  // namespace callstats
