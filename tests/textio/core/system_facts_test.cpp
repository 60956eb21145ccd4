#include "textio/core/system_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace callstats {
namespace {

TEST(SystemFactsTest, PathsFromTheRootAsTheSystemHasThem) {
  struct Case {
    const char* path;
    bool onPosix;
    bool onWindows;
  };
  const Case cases[] = {
      {"/srv/bbs", true, true},
      {"\\BBS\\CALLERS.LOG", false, true},
      {"C:\\BBS", false, true},
      {"C:BBS", false, true},
      {"C:", false, true},
      {"CALLERS.LOG", false, false},
      {"bbs/CALLERS.LOG", false, false},
      {"./x", false, false},
      {"", false, false},
      {"C", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
#ifdef _WIN32
    EXPECT_EQ(host::isFromTheRoot(c.path), c.onWindows);
#else
    EXPECT_EQ(host::isFromTheRoot(c.path), c.onPosix);
#endif
  }
}

// The separator written is one the paths are split at, and a path it begins is from the root.
TEST(SystemFactsTest, TheSeparatorWrittenIsOneThatSeparates) {
  EXPECT_NE(host::kFolderSeparators.find(host::kFolderSeparator), std::string_view::npos);
  EXPECT_TRUE(host::isFromTheRoot(std::string(1, host::kFolderSeparator) + "BBS"));
  // Drives are folders only where a "C:" name is not from the root.
  EXPECT_EQ(host::kDrivesAreFolders, !host::isFromTheRoot("C:\\BBS"));
}

}  // namespace
}  // namespace callstats
