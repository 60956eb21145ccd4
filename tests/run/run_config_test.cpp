/*
 * Runs readRunConfig on real files: the bytes of each case are written as CALLPLOT.CFG, and either
 * the settings read back or the error's code and location must match the table. Every case gets
 * its own scratch directory and FileTable, so neither a file nor an open file number carries over
 * to the next. A separate test covers the file being absent.
 */
#include "run/run_config.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/platform.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;

struct ConfigCase {
  const char* name;
  std::string bytes;
  RunConfig expected;
  // Left as {} where the read must succeed; with a code other than 0, `expected` is not looked at.
  ErrorSeen error;
};

TEST(RunConfigTest, SettingsFollowTheFieldRules) {
  // An unquoted comma ends a field, so "Night, Owl" fills two settings: "Owl" lands in the log
  // path, CALLERS.LOG read as a number gives 0, and "2" becomes the bulletin path. Halves go to
  // the even neighbour: 2.5 gives 2, 3.5 gives 4, and 32767.5 would give 32768, which overflows.
  const ConfigCase cases[] = {
      {"four plain lines",
       "  Night Owl BBS  \r\nC:\\BBS\\CALLERS.LOG\r\n2\r\nBULLETIN.TXT\r\n",
       {"Night Owl BBS  ", "C:\\BBS\\CALLERS.LOG", 2, "BULLETIN.TXT"},
       {}},
      {"comma in the name moves the settings up",
       "Night, Owl\r\nCALLERS.LOG\r\n2\r\nBULL.TXT\r\n",
       {"Night", "Owl", 0, "2"},
       {}},
      {"quoted name keeps its comma",
       "\"Night, Owl\"\r\nCALLERS.LOG\r\n2\r\nBULL.TXT\r\n",
       {"Night, Owl", "CALLERS.LOG", 2, "BULL.TXT"},
       {}},
      {"a word behind the node count",
       "Owl\r\nCALLERS.LOG\r\n12 NEWS.TXT\r\nBULL.TXT\r\n",
       {"Owl", "CALLERS.LOG", 12, "NEWS.TXT"},
       {}},
      {"2.5 rounds to 2", "Owl\r\nLOG\r\n2.5\r\nBULL\r\n", {"Owl", "LOG", 2, "BULL"}, {}},
      {"3.5 rounds to 4", "Owl\r\nLOG\r\n3.5\r\nBULL\r\n", {"Owl", "LOG", 4, "BULL"}, {}},
      {"empty node line", "Owl\r\nLOG\r\n\r\nBULL\r\n", {"Owl", "LOG", 0, "BULL"}, {}},
      {"empty name line", "\r\nLOG\r\n1\r\nBULL\r\n", {"", "LOG", 1, "BULL"}, {}},
      {"LF alone: empty lines give no setting",
       "Owl\n\n\nLOG\n3\nBULL\n",
       {"Owl", "LOG", 3, "BULL"},
       {}},
      {"lines behind the fourth are ignored",
       "Owl\r\nLOG\r\n2\r\nBULL\r\nmore\r\n\"open",
       {"Owl", "LOG", 2, "BULL"},
       {}},
      {"three lines", "Owl\r\nLOG\r\n2\r\n", {}, {errc::kInputPastEnd, loc::kConfigBulletin}},
      {"node count too large",
       "Owl\r\nLOG\r\n32767.5\r\nBULL\r\n",
       {},
       {errc::kOverflow, loc::kConfigNodeCountRound}},
      {"two lines", "Owl\r\nLOG\r\n", {}, {errc::kInputPastEnd, loc::kConfigNodeCount}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    testing::writeBytes("CALLPLOT.CFG", c.bytes);
    PlatformFileSystem fileSystem;
    FileTable files(fileSystem);
    RunConfig config;
    EXPECT_EQ(errorOf([&] { config = readRunConfig(files); }), c.error);
    // A failed read assigns nothing to config, so there are no settings to compare.
    if (c.error.code != 0) continue;
    EXPECT_EQ(config.systemName, c.expected.systemName);
    EXPECT_EQ(config.callerLogPath, c.expected.callerLogPath);
    EXPECT_EQ(config.nodeCount, c.expected.nodeCount);
    EXPECT_EQ(config.bulletinPath, c.expected.bulletinPath);
    // The file is closed again.
    EXPECT_EQ(errorOf([&] { files.atEnd(1, loc::kConfigOpen); }).code, errc::kBadFileMode);
  }
}

// The error carries the location of the open, whereas a file that ends too early reports the
// setting it was reading.
TEST(RunConfigTest, MissingFileIsFileNotFound) {
  testing::ScratchDir dir;
  PlatformFileSystem fileSystem;
  FileTable files(fileSystem);
  EXPECT_EQ(errorOf([&] { readRunConfig(files); }),
            (ErrorSeen{errc::kFileNotFound, loc::kConfigOpen}));
}

}  // namespace
}  // namespace callstats
