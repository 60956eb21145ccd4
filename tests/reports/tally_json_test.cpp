/*
 * Checks the JSON document as text: the escaping and conversion of names, the fields built from
 * dates, and the UTF-8 test. The facts and the CallTally go into tallyJson separately, and the
 * optional DayTally is reached through a pointer in the facts. The expected pieces include commas,
 * blanks and line ends, so a change of layout fails here too.
 */
#include "reports/tally_json.h"

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace callstats {
namespace {

TEST(TallyJsonTest, StringsAreEscapedAndNamesConverted) {
  // DEL too is escaped, so that no control byte of a name reaches a terminal that shows the file.
  EXPECT_EQ(jsonString("a\"b\\c\td\x01\x7f"), "\"a\\\"b\\\\c\\u0009d\\u0001\\u007F\"");
  // The board name is read as code page 437, where 0x82 is an e with acute accent, C3 A9 in UTF-8.
  // The flag true marks a log name from the command line.
  TallyJsonFacts facts{"Caf\x82 \"1\"",
                       {{"CALLERS.LOG", false}, {"n\xc3\xa9", true}, {"n\x82", true}},
                       "2026-12-25T04:30:00+01:00"};
  CallTally tally = testing::nightOwlTally();
  // makeTally leaves callsSeen alone, so it is set by hand. The speed counts add up to 23, and 25
  // - 23 leaves 2.
  tally.callsSeen = 25;  // two calls in no speed class
  const std::string json = tallyJson(facts, tally);
  EXPECT_NE(json.find("\"board\": \"Caf\xc3\xa9 \\\"1\\\"\",\n"), std::string::npos) << json;
  // A command-line name in UTF-8 stays; one that is not UTF-8 is read as code page 437.
  EXPECT_NE(json.find("\"logs\": [\"CALLERS.LOG\", \"n\xc3\xa9\", \"n\xc3\xa9\"],"),
            std::string::npos);
  EXPECT_NE(json.find("\"callsInNoSpeedClass\": 2,"), std::string::npos);
}

TEST(TallyJsonTest, TheDatesFieldsCloseTheDocument) {
  constexpr int32_t kMarch11 = 7739;  // 03-11-1991, a Monday
  DayTally window(7);
  // This is 03-04, one day before the first day of the window that ends on 03-11. It counts as
  // dated and as before the window, but gets no item in the days list.
  window.add(EntryDate{kMarch11 - 7, DateForm::kDashShort}, {8, 10, 1, 2400}, true);
  window.add(EntryDate{kMarch11, DateForm::kDashShort}, {8, 10, 1, 2400}, true);
  window.add(EntryDate{kMarch11, DateForm::kDashShort}, {23, 45, 1, 2400}, true);
  // A local entry adds to datedEntries but is no call: 03-09 is missing from the days and its
  // weekday stays 0.
  window.add(EntryDate{kMarch11 - 2, DateForm::kDashShort}, {8, 10, 1, 0}, true);  // local only
  window.add(std::nullopt, {8, 10, 1, 2400}, true);
  TallyJsonFacts facts{"B", {{"CALLERS.LOG", false}}, "2026-12-25T04:30:00+01:00", &window};
  const std::string json = tallyJson(facts, testing::nightOwlTally());
  std::string halfHours = "0";
  for (int slot = 1; slot < 48; ++slot) {
    // 08:10 falls in half hour 16 and 23:45 in 47, the last of the day.
    halfHours += slot == 16 || slot == 47 ? ", 1" : ", 0";
  }
  EXPECT_NE(json.find("  \"graphPeak\": 7,\n"
                      "  \"window\": {\"first\": \"1991-03-05\", \"last\": \"1991-03-11\", "
                      "\"days\": 7},\n"
                      "  \"datedEntries\": 4,\n"
                      "  \"undatedEntries\": 1,\n"
                      "  \"entriesBeforeWindow\": 1,\n"
                      "  \"days\": [\n"
                      "    {\"date\": \"1991-03-11\", \"weekday\": \"Mon\", \"calls\": 2, "
                      "\"halfHours\": [" +
                      halfHours +
                      "]}\n"
                      "  ],\n"
                      "  \"weekdays\": [2, 0, 0, 0, 0, 0, 0]\n"
                      "}\n"),
            std::string::npos)
      << json;
  // Without a window, or without dates at all.
  DayTally all;
  all.add(EntryDate{kMarch11, DateForm::kDashShort}, {8, 10, 1, 2400}, false);
  facts.days = &all;
  EXPECT_NE(tallyJson(facts, testing::nightOwlTally()).find("  \"window\": null,\n"),
            std::string::npos);
  // With no DayTally the fields remain, with an empty list and seven zeros.
  facts.days = nullptr;
  EXPECT_NE(tallyJson(facts, testing::nightOwlTally())
                .find("  \"days\": [],\n  \"weekdays\": [0, 0, 0, 0, 0, 0, 0]\n}\n"),
            std::string::npos);
}

// The refused cases are a lone continuation byte, a cut sequence, two overlong forms, a surrogate
// (U+D800) and a value above U+10FFFF.
TEST(TallyJsonTest, Utf8IsCheckedStrictly) {
  const struct {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"plain", true},         {"\xc3\xa9", true},
      {"\xe2\x94\x80", true},  {"\xf0\x9f\x98\x80", true},
      {"\x82", false},         {"\xc3", false},
      {"\xc0\xaf", false},     {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace callstats
