#include "textio/core/run_time_error.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/core/locations.h"

namespace callstats {
namespace {

TEST(RunTimeErrorMessageTest, ErrorCodeAndLocationInPrintedForm) {
  struct Case {
    int16_t code;
    Location location;
    const char* message;
  };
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

TEST(RunTimeErrorTest, SystemCodeTable) {
  // Index: the system code; value: the run-time error.
  const int16_t expected[] = {
      51, 51, 53, 76, 67, 75, 51, 51, 7,  // 0 to 8
      51, 51, 51, 51, 51, 51,             // 9 to 14
      53, 75, 74, 53,                     // 15 to 18
      51, 51,                             // higher codes
  };
  for (int code = 0; code < static_cast<int>(std::size(expected)); ++code) {
    EXPECT_EQ(errorForSystemCode(code), expected[code]) << "system code " << code;
  }
  EXPECT_EQ(errorForSystemCode(255), errc::kInternalError);
  EXPECT_EQ(errorForSystemCode(-1), errc::kInternalError);
}

TEST(RunTimeErrorTest, DeviceFaultTable) {
  // Index: the fault; value: the run-time error.
  const int16_t expected[] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57};
  for (int fault = 0; fault < static_cast<int>(std::size(expected)); ++fault) {
    EXPECT_EQ(errorForDeviceFault(fault), expected[fault]) << "fault " << fault;
  }
  EXPECT_EQ(errorForDeviceFault(13), errc::kInternalError);
  EXPECT_EQ(errorForDeviceFault(-1), errc::kInternalError);
}

}  // namespace
}  // namespace callstats
