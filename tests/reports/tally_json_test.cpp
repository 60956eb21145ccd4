#include "reports/tally_json.h"

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace callstats {
namespace {

TEST(TallyJsonTest, StringsAreEscapedAndNamesConverted) {
  // DEL too is escaped, so that no control byte of a name reaches a terminal that shows the file.
  EXPECT_EQ(jsonString("a\"b\\c\td\x01\x7f"), "\"a\\\"b\\\\c\\u0009d\\u0001\\u007F\"");
  TallyJsonFacts facts{"Caf\x82 \"1\"",
                       {{"CALLERS.LOG", false}, {"n\xc3\xa9", true}, {"n\x82", true}},
                       "2026-12-25T04:30:00+01:00"};
  CallTally tally = testing::nightOwlTally();
  tally.callsSeen = 25;  // two calls in no speed class
  const std::string json = tallyJson(facts, tally);
  EXPECT_NE(json.find("\"board\": \"Caf\xc3\xa9 \\\"1\\\"\",\n"), std::string::npos) << json;
  // A command-line name in UTF-8 stays; one that is not UTF-8 is read as code page 437.
  EXPECT_NE(json.find("\"logs\": [\"CALLERS.LOG\", \"n\xc3\xa9\", \"n\xc3\xa9\"],"),
            std::string::npos);
  EXPECT_NE(json.find("\"callsInNoSpeedClass\": 2,"), std::string::npos);
}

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
