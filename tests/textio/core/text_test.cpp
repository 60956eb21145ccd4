/*
 * Tests the routines that measure, cut, repeat and join byte strings, with positions and counts
 * held in signed 16-bit numbers. Positions start at 1; a cut beyond the end gives less text or
 * none, while a negative count or a start below 1 is error 5. Apart from textLength, the routines
 * take the location to report, and errorOf turns what a call throws into an ErrorSeen that can be
 * compared, equal to an empty one if nothing was thrown.
 */
#include "textio/core/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "support/refused_allocations.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"

namespace callstats {
namespace {

using namespace std::string_literals;
using testing::errorOf;
using testing::ErrorSeen;

// Which location this is does not matter; the error checks need it to come back unchanged.
constexpr Location kLoc = loc::kBulletinBottomJoin;

TEST(TextTest, LengthCountsEveryByte) {
  EXPECT_EQ(textLength(""), 0);
  // The s suffix keeps the zero byte inside the text. A plain literal would be read up to that
  // byte and count 1.
  EXPECT_EQ(textLength("a\0b"s), 3);
  EXPECT_EQ(textLength(Text(kMaxTextLength, 'x')), kMaxTextLength);
}

TEST(TextTest, SubstringView) {
  struct Case {
    int16_t start;
    int16_t count;
    const char* expected;
  };
  // The last row adds up to 65534, more than a signed 16-bit number holds, so the end of a cut
  // must not be worked out in that width.
  const Case cases[] = {
      {1, 2, "HE"}, {2, 3, "ELL"}, {5, 1, "O"}, {6, 1, ""},  // one behind the last
      {100, 3, ""}, {4, 9, "LO"},  {1, 0, ""},  {3, 0, ""}, {1, 32767, "HELLO"}, {32767, 32767, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substringView("HELLO", c.start, c.count, kLoc), c.expected)
        << c.start << "," << c.count;
  }
  EXPECT_EQ(substringView("", 1, 1, kLoc), "");
  EXPECT_EQ(substringView("a\0b"s, 2, 2, kLoc), "\0b"s);
}

TEST(TextTest, SubstringViewRejectsNegativeCountAndStartBelowOne) {
  const ErrorSeen error5{errc::kIllegalFunctionCall, kLoc};
  EXPECT_EQ(errorOf([] { substringView("HELLO", 1, -1, kLoc); }), error5);
  EXPECT_EQ(errorOf([] { substringView("HELLO", 0, 1, kLoc); }), error5);
  EXPECT_EQ(errorOf([] { substringView("HELLO", -32768, 1, kLoc); }), error5);
  // Bad arguments are refused even when there is nothing to cut, so an empty text may not skip the
  // checks.
  EXPECT_EQ(errorOf([] { substringView("", 0, -1, kLoc); }), error5);
}

// The cuts read in place: the characters the position rules give, a view into the text itself,
// and the errors, for every start around the text's end and every count an entry's value uses.
TEST(TextTest, SubstringViewIsInPlace) {
  const ErrorSeen error5{errc::kIllegalFunctionCall, kLoc};
  const std::string field = "called at 14:05\0\xff";
  for (std::size_t length = 0; length <= field.size(); ++length) {
    const std::string_view text = std::string_view(field).substr(0, length);
    // Covers two refused starts, -1 and 0, then every position in the text and two behind it,
    // where the view must be empty.
    for (int16_t start = -1; start <= static_cast<int16_t>(length) + 2; ++start) {
      for (int16_t count = -1; count <= 5; ++count) {
        SCOPED_TRACE(std::to_string(length) + " characters, start " + std::to_string(start) +
                     ", count " + std::to_string(count));
        // Fresh for each case: a refused call assigns nothing, and the comparison below relies on
        // the view still being empty then.
        std::string_view view;
        const ErrorSeen viewError =
            errorOf([&] { view = substringView(text, start, count, kLoc); });
        const bool refused = count < 0 || start < 1;
        EXPECT_EQ(viewError, refused ? error5 : ErrorSeen{});
        // Start 5 reads from offset 4. A refused case gets 0, which goes unused because its
        // expected view is empty anyway.
        const std::size_t first = static_cast<std::size_t>(refused ? 0 : start - 1);
        EXPECT_EQ(view, refused || first >= text.size()
                            ? std::string_view()
                            : text.substr(first, static_cast<std::size_t>(count)));
        if (!view.empty()) {
          EXPECT_EQ(view.data(), text.data() + (start - 1));  // in place
        }
      }
    }
  }
  EXPECT_EQ(errorOf([] { substringView("HELLO", 0, 1, kLoc); }),
            (ErrorSeen{errc::kIllegalFunctionCall, kLoc}));
}

TEST(TextTest, RightmostChars) {
  EXPECT_EQ(rightmostChars(numberText(123), 2, kLoc), "23");
  // The blank comes from numberText, not from padding: a count beyond the text's length adds
  // nothing, as "ABC" with 32767 shows below.
  EXPECT_EQ(rightmostChars(numberText(5), 2, kLoc), " 5");
  EXPECT_EQ(rightmostChars("ABC", 3, kLoc), "ABC");
  EXPECT_EQ(rightmostChars("ABC", 32767, kLoc), "ABC");
  EXPECT_EQ(rightmostChars("ABC", 0, kLoc), "");
  EXPECT_EQ(rightmostChars("", 2, kLoc), "");
  EXPECT_EQ(errorOf([] { rightmostChars("ABC", -1, kLoc); }),
            (ErrorSeen{errc::kIllegalFunctionCall, kLoc}));
}

TEST(TextTest, CharTextCoversEveryByte) {
  for (int16_t code = 0; code <= 255; ++code) {
    const Text text = charText(code, kLoc);
    ASSERT_EQ(text.size(), 1u);
    // Where char is signed, bytes from 128 up would read as negative and never equal the code,
    // hence the cast.
    ASSERT_EQ(static_cast<unsigned char>(text[0]), code);
  }
  for (int16_t code : {int16_t{256}, int16_t{-1}, int16_t{-32768}, int16_t{32767}}) {
    EXPECT_EQ(errorOf([code] { charText(code, kLoc); }),
              (ErrorSeen{errc::kIllegalFunctionCall, kLoc}))
        << code;
  }
}

TEST(TextTest, RepeatedChar) {
  EXPECT_EQ(repeatedChar(0, 65, kLoc), "");
  EXPECT_EQ(repeatedChar(3, 196, kLoc), "\xC4\xC4\xC4");
  EXPECT_EQ(repeatedChar(2, 0, kLoc), "\0\0"s);
  EXPECT_EQ(repeatedChar(32767, 219, kLoc), Text(32767, '\xDB'));
  const ErrorSeen error5{errc::kIllegalFunctionCall, kLoc};
  EXPECT_EQ(errorOf([] { repeatedChar(-1, 65, kLoc); }), error5);
  EXPECT_EQ(errorOf([] { repeatedChar(1, 256, kLoc); }), error5);
  EXPECT_EQ(errorOf([] { repeatedChar(1, -1, kLoc); }), error5);
}

TEST(TextTest, ConcatUpToTheLongestText) {
  EXPECT_EQ(concatText("a\0"s, "\0b"s, kLoc), "a\0\0b"s);
  EXPECT_EQ(concatText("", "", kLoc), "");
  // Half of the limit, rounded down: 16383 and 16384 make exactly 32767, which still fits, and one
  // byte more makes 32768 and must fail.
  const Text half(16383, 'x');
  EXPECT_EQ(concatText(half, Text(16384, 'y'), kLoc).size(), 32767u);
  EXPECT_EQ(concatText(Text(32767, 'x'), "", kLoc).size(), 32767u);
  const ErrorSeen error15{errc::kStringTooLong, kLoc};
  EXPECT_EQ(errorOf([&] { concatText(half, Text(16385, 'y'), kLoc); }), error15);
  EXPECT_EQ(errorOf([] { concatText(Text(32767, 'x'), "z", kLoc); }), error15);
}

// Runs `make` while allocations of 1000 bytes or more fail.
template <typename Make>
ErrorSeen errorWithoutMemory(Make make) {
  // Needs a name: an unnamed temporary would be gone before make runs, and the allocations would
  // succeed.
  testing::RefusedAllocations refused(1000);
  return errorOf(make);
}

TEST(TextTest, RunningOutOfMemoryIsError14) {
  // Made before any allocation is refused, since its own 4000 bytes are over the limit. The
  // failures expected below therefore come from the results, of 2000, 2000 and 4001 bytes.
  const Text source(4000, 'x');
  const ErrorSeen error14{errc::kOutOfStringSpace, kLoc};
  EXPECT_EQ(errorWithoutMemory([] { repeatedChar(2000, 65, kLoc); }), error14);
  EXPECT_EQ(errorWithoutMemory([&] { rightmostChars(source, 2000, kLoc); }), error14);
  EXPECT_EQ(errorWithoutMemory([&] { concatText(source, "y", kLoc); }), error14);
  // Small results still come out while large ones cannot be had.
  EXPECT_EQ(errorWithoutMemory([&] { rightmostChars(source, 10, kLoc); }), ErrorSeen{});
}

}  // namespace
}  // namespace callstats
