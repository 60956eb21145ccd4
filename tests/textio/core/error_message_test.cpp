/*
 * Checks the text that runTimeErrorMessage builds from an error's code and location, including the
 * blank that ends it.
 */
#include "textio/core/error_message.h"

#include <gtest/gtest.h>

#include "textio/core/locations.h"

namespace callstats {
namespace {

TEST(RunTimeErrorMessageTest, ErrorCodeAndLocationInPrintedForm) {
  struct Case {
    int16_t code;
    Location location;
    const char* message;
  };
  // The expected texts are literals, so a changed value of errc::kFileNotFound (53) or
  // loc::kConfigOpen (10) fails here too.
  const Case cases[] = {
      {62, 204, "Error 62  at pgm-ctr: 204 "},  // 26 characters, two blanks before "at"
      {errc::kFileNotFound, loc::kConfigOpen, "Error 53  at pgm-ctr: 10 "},
      {5, 0, "Error 5  at pgm-ctr: 0 "},
      {6, 32767, "Error 6  at pgm-ctr: 32767 "},
      {76, 65535, "Error 76  at pgm-ctr: 65535 "},  // no minus sign for a large location
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runTimeErrorMessage(RunTimeError(c.code, c.location)), c.message);
  }
  EXPECT_EQ(runTimeErrorMessage(RunTimeError(62, 204)).size(), 26u);
}

}  // namespace
}  // namespace callstats
