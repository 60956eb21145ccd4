/*
 * Drives writeAll with a scripted writer, so that partial, interrupted and failed writes happen on
 * demand, and checks both what went out and which bytes each call was offered. A WriteStep tells
 * how many bytes were taken and whether to call again; writeStepOf makes one from a call's result
 * and an interrupted flag.
 */
#include "textio/core/write_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callstats {
namespace {

/// A writer that answers each call with the next of its steps (a step's `taken` is capped at
/// the bytes offered, as a system call's count is) and keeps what went out.
struct ScriptedWriter {
  std::vector<WriteStep> steps;
  std::size_t calls = 0;
  std::string written;
  std::vector<std::string> offered;

  WriteStep operator()(std::string_view bytes) {
    offered.emplace_back(bytes);
    // A call beyond the script gets a default step, and is still recorded in offered, where the
    // comparison shows it as one too many.
    WriteStep step = calls < steps.size() ? steps[calls] : WriteStep{};
    ++calls;
    step.taken = std::min(step.taken, bytes.size());
    written.append(bytes.substr(0, step.taken));
    return step;
  }
};

TEST(WriteAllTest, PartialWritesGoOnFromWhereTheLastStopped) {
  struct Case {
    const char* situation;
    std::vector<WriteStep> steps;
    bool allOut;
    std::string written;
    std::vector<std::string> offered;
  };
  // In "three pieces", 2 of 6 bytes taken leave "cdef", 1 more leaves "def", and 3 finish. A step
  // of 0 bytes without again ends the writing, so the {4, false} after the failure is not used.
  const Case cases[] = {
      {"one call takes all", {{6, false}}, true, "abcdef", {"abcdef"}},
      {"three pieces",
       {{2, false}, {1, false}, {3, false}},
       true,
       "abcdef",
       {"abcdef", "cdef", "def"}},
      {"an interruption is made again",
       {{2, false}, {0, true}, {0, true}, {4, false}},
       true,
       "abcdef",
       {"abcdef", "cdef", "cdef", "cdef"}},
      {"a failure drops the rest",
       {{2, false}, {0, false}, {4, false}},
       false,
       "ab",
       {"abcdef", "cdef"}},
      {"a failure at once writes nothing", {{0, false}}, false, "", {"abcdef"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    ScriptedWriter writer;
    writer.steps = c.steps;
    // writeAll has to call this very object, not a copy, because the records are read from it
    // afterwards.
    EXPECT_EQ(writeAll("abcdef", writer), c.allOut);
    EXPECT_EQ(writer.written, c.written);
    EXPECT_EQ(writer.offered, c.offered);
  }
}

TEST(WriteAllTest, NothingToWriteMakesNoCall) {
  ScriptedWriter writer;
  EXPECT_TRUE(writeAll("", writer));
  EXPECT_TRUE(writer.offered.empty());
}

TEST(WriteAllTest, TheStepOfACountOrAFailure) {
  struct Case {
    long long result;
    bool interrupted;
    std::size_t taken;
    bool again;
  };
  // The interrupted flag matters only with a negative result: 5 with the flag is still 5 bytes
  // taken, while -1 with it asks for the call again.
  const Case cases[] = {
      {5, false, 5, false}, {5, true, 5, false},   {0, false, 0, false},
      {0, true, 0, false},  {-1, false, 0, false}, {-1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + (c.interrupted ? " interrupted" : ""));
    const WriteStep step = writeStepOf(c.result, c.interrupted);
    EXPECT_EQ(step.taken, c.taken);
    EXPECT_EQ(step.again, c.again);
  }
}

}  // namespace
}  // namespace callstats
