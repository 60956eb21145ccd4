/*
 * Checks that raiseRunTimeError throws a RunTimeError holding the code and location it was given,
 * and that what() spells both as decimal numbers, here 62 and 41.
 */
#include "textio/core/run_time_error.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/core/locations.h"

namespace callstats {
namespace {

TEST(RunTimeErrorTest, CarriesCodeAndLocation) {
  try {
    raiseRunTimeError(errc::kInputPastEnd, loc::kLogRead);
    FAIL() << "raiseRunTimeError returned";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), errc::kInputPastEnd);
    EXPECT_EQ(error.location(), loc::kLogRead);
    EXPECT_EQ(std::string(error.what()), "error 62 at 41");
  }
}

}  // namespace
}  // namespace callstats
