#include "run/output_clash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_file_probe.h"
#include "support/fake_file_system.h"

namespace callstats {
namespace {

using testing::FakeFileProbe;
using testing::FakeFileSystem;

/// A board whose configured names resolve by the DOS rules to the fake's names (in capitals).
class OutputClashTest : public ::testing::Test {
 protected:
  OutputClashTest() {
    config.systemName = "Night Owl";
    config.callerLogPath = "callers.log";
    config.nodeCount = 2;
    config.bulletinPath = "bulletin.txt";
    probe.addFile("CALLPLOT.CFG", 1);
    probe.addFile("CALLERS.LOG", 2);
    probe.addFile("SYSOP.RPT", 3);
    probe.addFile("/usr/bin/callstats-shell", 5);
    probe.addFile("NODE2.LOG", 6);
  }

  /// Each clash of `options` in words.
  std::vector<std::string> clashes(const RunOptions& options) {
    std::vector<std::string> texts;
    const std::vector<GuardedFile> guarded =
        guardedFiles(config, options, std::string("/usr/bin/callstats-shell"));
    for (const OutputClash& clash : findOutputClashes(guarded, options, fileSystem, probe)) {
      texts.push_back(clashText(clash));
    }
    return texts;
  }

  RunConfig config;
  FakeFileSystem fileSystem;
  FakeFileProbe probe;
};

TEST_F(OutputClashTest, AnOutputThatIsAFileOfTheRunIsNamedWithIt) {
  struct Case {
    std::string option;
    std::string file;
    std::vector<std::string> clashes;
  };
  // The other files exist except the bulletin (known by the path it would be created at);
  // "link" is a link to the caller log, "/board/STATS" the path of a relative "STATS".
  probe.identities["link"] = probe.identities["CALLERS.LOG"];
  const Case cases[] = {
      {"--json",
       "CALLERS.LOG",
       {"--json 'CALLERS.LOG' would overwrite the caller log 'callers.log' (the same file)"}},
      {"--json",
       "link",
       {"--json 'link' would overwrite the caller log 'callers.log' (the same file)"}},
      {"--utf8",
       "CALLPLOT.CFG",
       {"--utf8 'CALLPLOT.CFG' would overwrite the configuration 'CALLPLOT.CFG' (the same "
        "file)"}},
      {"--ascii",
       "SYSOP.RPT",
       {"--ascii 'SYSOP.RPT' would overwrite the sysop report 'SYSOP.RPT' (the same file)"}},
      {"--ansi",
       "BULLETIN.TXT",
       {"--ansi 'BULLETIN.TXT' would overwrite the bulletin 'bulletin.txt' (the same file)"}},
      {"--ansi",
       "/board/BULLETIN.TXT",
       {"--ansi '/board/BULLETIN.TXT' would overwrite the bulletin 'bulletin.txt' (the same "
        "file)"}},
      {"--svg",
       "/usr/bin/callstats-shell",
       {"--svg '/usr/bin/callstats-shell' would overwrite COMSPEC's program "
        "'/usr/bin/callstats-shell' (the same file)"}},
      {"--json",
       "NODE2.LOG",
       {"--json 'NODE2.LOG' would overwrite the caller log of --log 'NODE2.LOG' (the same "
        "file)"}},
      // A typed name is used as typed: "callers.log" is another file than CALLERS.LOG here, and
      // "bulletin.txt" another than BULLETIN.TXT, which the bulletin's name resolves to; but
      // neither exists, and a file created so would differ from the configured name only in
      // case, which the board's lookup of that name ignores.
      {"--json",
       "callers.log",
       {"--json 'callers.log' would overwrite the caller log 'callers.log' (a name that differs "
        "from it only in case, which the board's lookup of that name may find next time)"}},
      {"--ansi",
       "bulletin.txt",
       {"--ansi 'bulletin.txt' would overwrite the bulletin 'bulletin.txt' (a name that differs "
        "from it only in case, which the board's lookup of that name may find next time)"}},
      {"--svg", "STATS.SVG", {}},
      {"--svg", "/elsewhere/CALLERS.LOG", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.file);
    const RunArgumentDecision decision =
        decideRunArguments({"--log", "NODE2.LOG", c.option, c.file});
    ASSERT_EQ(decision.action, ArgumentAction::kRun);
    EXPECT_EQ(clashes(decision.options), c.clashes);
  }
}

TEST_F(OutputClashTest, TwoOutputsClashWhenTheyAreOneFile) {
  probe.addFile("TALLY.JSN", 9);
  probe.identities["tally-link"] = probe.identities["TALLY.JSN"];
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> clashes;
  };
  const Case cases[] = {
      // Existing: by device and number, a link included; missing: by the path each would get.
      {{"--json", "TALLY.JSN", "--svg", "tally-link"},
       {"--svg 'tally-link' would overwrite the file of --json 'TALLY.JSN' (the same file)"}},
      {{"--ansi", "A.TXT", "--utf8", "/board/A.TXT"},
       {"--utf8 '/board/A.TXT' would overwrite the file of --ansi 'A.TXT' (the same file)"}},
      {{"--ansi", "A.TXT", "--ascii", "A.TXT", "--utf8", "A.TXT"},
       {"--ascii 'A.TXT' would overwrite the file of --ansi 'A.TXT' (the same file)",
        "--utf8 'A.TXT' would overwrite the file of --ansi 'A.TXT' (the same file)",
        "--utf8 'A.TXT' would overwrite the file of --ascii 'A.TXT' (the same file)"}},
      {{"--ansi", "A.TXT", "--ascii", "a.txt"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(clashes(decideRunArguments(c.arguments).options), c.clashes);
  }
}

TEST_F(OutputClashTest, ADeviceIsNobodysFile) {
  FileIdentity null;
  null.exists = true;
  null.isDevice = true;
  probe.identities["/dev/null"] = null;
  probe.identities["link-to-null"] = null;
  config.callerLogPath = "/dev/null";
  EXPECT_EQ(clashes(decideRunArguments({"--json", "/dev/null", "--svg", "link-to-null"}).options),
            std::vector<std::string>{});
  // A configured device name is no file of the disk either.
  config.bulletinPath = "null:";
  EXPECT_EQ(clashes(decideRunArguments({"--ansi", "NULL:"}).options), std::vector<std::string>{});
}

TEST_F(OutputClashTest, TheConfiguredNamesAreReadFromTheConfiguration) {
  // Settings not read (an empty one) and no COMSPEC guard nothing; the configuration always.
  fileSystem.files["CALLPLOT.CFG"] = "Night Owl\r\nlogs\\callers.log\r\n";
  probe.facts["CALLPLOT.CFG"] = {PathKind::kRegular, 0};
  const RunConfig read = configuredNames(fileSystem, probe);
  EXPECT_EQ(std::string(read.callerLogPath), "logs\\callers.log");
  EXPECT_TRUE(read.bulletinPath.empty());
  std::vector<std::string> guarded;
  for (const GuardedFile& file : guardedFiles(read, {}, std::nullopt)) {
    guarded.push_back(file.what + ": " + file.name);
  }
  EXPECT_EQ(guarded, (std::vector<std::string>{"the configuration: CALLPLOT.CFG",
                                               "the caller log: logs\\callers.log",
                                               "the sysop report: SYSOP.RPT"}));
  // A configuration that would make the read wait is not read.
  probe.facts["CALLPLOT.CFG"] = {PathKind::kFifo, 0};
  EXPECT_TRUE(configuredNames(fileSystem, probe).callerLogPath.empty());
}

TEST_F(OutputClashTest, TheRefusalIsOneLinePerClash) {
  fileSystem.files["CALLPLOT.CFG"] = "Night Owl\r\nCALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n";
  const RunOptions options = decideRunArguments({"--json", "CALLERS.LOG", "--svg", "C"}).options;
  EXPECT_EQ(outputRefusal(clashesOfRun(fileSystem, probe, options, {"COMSPEC=C"})),
            "callstats: --json 'CALLERS.LOG' would overwrite the caller log 'CALLERS.LOG' (the "
            "same file); nothing was written: give the output a name of its own\n"
            "callstats: --svg 'C' would overwrite COMSPEC's program 'C' (the same file); nothing "
            "was written: give the output a name of its own\n");
  // Without an output option nothing is looked at.
  fileSystem.resolved.clear();
  EXPECT_TRUE(clashesOfRun(fileSystem, probe, {}, {}).empty());
  EXPECT_TRUE(fileSystem.resolved.empty());
}

}  // namespace
}  // namespace callstats
