/*
 * Checks how CommandShell turns a command text into a start request, without starting any process.
 * The shell gets a Console over a recording backend and a fake launcher that keeps what it is
 * asked to run and answers with a preset status. Launcher and backend write to one event list,
 * which shows the order of screen hand-over, run and take-back. errorOf turns an error thrown by
 * runCommand into a comparable code and location; a default ErrorSeen means that none came.
 */
#include "textio/process/command_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_screen.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;
using testing::RecordingBackend;

// Records the start request; answers with `status`.
class FakeLauncher : public ProcessLauncher {
 public:
  explicit FakeLauncher(RecordingBackend& backend) : backend_(backend) {}
  OsStatus runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) override {
    backend_.events.push_back("run");
    this->program = program;
    this->arguments = arguments;
    this->environment = environment;
    ++runs;
    return status;
  }

  // A test sets this before the call. The request is recorded even when the answer is a failure.
  OsStatus status = OsStatus::ok();
  int runs = 0;
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;

 private:
  RecordingBackend& backend_;
};

class CommandShellTest : public ::testing::Test {
 protected:
  // The console and the launcher are built on the backend, so it must be declared before them.
  RecordingBackend backend;
  Console console{backend, 80, {1, 1}};
  FakeLauncher launcher{backend};
};

TEST_F(CommandShellTest, FindsTheInterpreterByTheComspecRules) {
  struct Case {
    std::vector<std::string> environment;
    const char* program;  // nullptr: error 5
  };
  // One character ends the name and the value starts behind it, so "COMSPEC==x" gives "=x".
  // Leading blanks are then dropped but trailing ones stay. With two matching entries the first
  // wins.
  const std::vector<Case> cases = {
      {{"COMSPEC=/usr/bin/callstats-shell"}, "/usr/bin/callstats-shell"},
      {{"COMSPEC=   C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},  // leading blanks dropped
      {{"COMSPEC /bin/sh x "}, "/bin/sh x "},               // a blank ends the name too
      {{"COMSPEC"}, ""},                                    // the end of the entry
      {{"COMSPEC==x"}, "=x"},
      {{"PATH=/bin", "COMSPEC=/first", "COMSPEC=/second"}, "/first"},
      {{"comspec=/bin/x"}, nullptr},  // letters compared exactly
      {{"COMSPECS=/bin/x", "XCOMSPEC=/bin/y"}, nullptr},
      {{"COMSPE=/bin/x"}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    // front() may not be called on an empty vector, so the empty environment needs a label of its
    // own.
    SCOPED_TRACE(c.environment.empty() ? "(empty)" : c.environment.front());
    // The launcher is shared by the cases; without the reset, the check for 0 runs would count
    // earlier starts.
    launcher.runs = 0;
    CommandShell shell(console, launcher, c.environment);
    const ErrorSeen seen = errorOf([&] { shell.runCommand("CLS", loc::kRunClear); });
    if (c.program == nullptr) {
      EXPECT_EQ(seen, (ErrorSeen{errc::kIllegalFunctionCall, loc::kRunClear}));
      EXPECT_EQ(launcher.runs, 0);
    } else {
      EXPECT_EQ(seen, ErrorSeen{});
      EXPECT_EQ(launcher.program, c.program);
      // The child gets the entries unchanged, unrelated and duplicate ones included.
      EXPECT_EQ(launcher.environment, c.environment);
    }
  }
}

TEST_F(CommandShellTest, ArgumentTextIsSlashCAndTheCommandCutTo255) {
  struct Case {
    std::string command;
    std::vector<std::string> arguments;
  };
  // 5 + 295 = 300 characters; the cut at 255 leaves "TYPE " and 250 times x.
  const std::string long300 = "TYPE " + std::string(295, 'x');
  const std::vector<Case> cases = {
      {"CLS", {"/C", "CLS"}},
      {"TYPE C:\\BBS\\BULLETIN.TXT  ", {"/C", "TYPE C:\\BBS\\BULLETIN.TXT  "}},
      {long300, {"/C", long300.substr(0, 255)}},
      {std::string(255, 'y'), {"/C", std::string(255, 'y')}},
      {"", {}},  // an empty argument text
  };
  CommandShell shell(console, launcher, {"COMSPEC=/bin/true"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.size());
    shell.runCommand(c.command, loc::kRunType);
    EXPECT_EQ(launcher.arguments, c.arguments);
  }
}

TEST_F(CommandShellTest, ScreenIsHandedOverAroundTheCommandAndTheCursorKept) {
  CommandShell shell(console, launcher, {"COMSPEC=/bin/true"});
  // The 19 characters shown from column 1 leave the cursor at column 20, the place that both
  // checks below expect.
  console.moveCursor(4, 1, loc::kHomeCursor);
  console.showText("PROCESSING COMPLETE");
  shell.runCommand("CLS", loc::kRunClear);
  EXPECT_EQ(backend.events,
            (std::vector<std::string>{"before command at 4,20", "run", "after command"}));
  EXPECT_EQ(console.cursor(), (CursorPosition{4, 20}));
}

TEST_F(CommandShellTest, StartFailureIsTheMappedErrorAfterTheScreenIsTakenBack) {
  struct Case {
    OsStatus status;
    int16_t code;
  };
  const Case cases[] = {
      {OsStatus::failure(errc::kFileNotFound), errc::kFileNotFound},
      {OsStatus::failure(errc::kOutOfMemory), errc::kOutOfMemory},
      {OsStatus::interrupted(), errc::kInternalError},  // never a launcher's, still reported
  };
  // The path is not looked up here: the fake launcher's status alone decides the outcome.
  CommandShell shell(console, launcher, {"COMSPEC=/nowhere"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Cleared so that the last event checked below comes from this case and not from the one
    // before.
    backend.events.clear();
    launcher.status = c.status;
    EXPECT_EQ(errorOf([&] { shell.runCommand("CLS", loc::kRunType); }),
              (ErrorSeen{c.code, loc::kRunType}));
    EXPECT_EQ(backend.events.back(), "after command");
  }
}

}  // namespace
}  // namespace callstats
