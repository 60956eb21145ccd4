// The Windows command line: each argument quoted so that the C runtime's rules give it back.
#include "textio/process/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callstats {
namespace {

struct QuotingCase {
  std::string argument;
  std::string quoted;
};

// Written out by the rules: 2n backslashes before a quote are n backslashes and the quote ends
// or begins a quoted part; 2n+1 are n backslashes and a quote character; other backslashes are
// themselves.
const QuotingCase kQuotingCases[] = {
    {"/C", "/C"},
    {"CLS", "CLS"},
    {"C:\\BBS\\BULLETIN.TXT", "C:\\BBS\\BULLETIN.TXT"},  // no quoting: backslashes as they are
    {"TYPE C:\\BBS\\BULLETIN.TXT", "\"TYPE C:\\BBS\\BULLETIN.TXT\""},
    {"", "\"\""},
    {"TYPE C:\\MY BBS\\", "\"TYPE C:\\MY BBS\\\\\""},  // doubled before the closing quote
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"a\\\"b", "\"a\\\\\\\"b\""},  // one backslash and a quote: three and the quote
    {"a\\\\b c", "\"a\\\\b c\""},  // not before a quote: as they are
    {"tab\there", "\"tab\there\""},
    {"TYPE BULLETIN.TXT   ", "\"TYPE BULLETIN.TXT   \""},  // trailing blanks kept
    {"%PATH% & echo ^|", "\"%PATH% & echo ^|\""},          // no character of cmd.exe's is touched
    {"caf\x82", "caf\x82"},
};

TEST(WindowsCommandLineTest, ArgumentsAreQuotedOnlyWhenNeeded) {
  for (const QuotingCase& c : kQuotingCases) {
    EXPECT_EQ(quotedWindowsArgument(c.argument), c.quoted) << '[' << c.argument << ']';
  }
}

TEST(WindowsCommandLineTest, TheTailPutsOneBlankBeforeEachArgument) {
  EXPECT_EQ(windowsArgumentTail({}), "");
  EXPECT_EQ(windowsArgumentTail({"/C", "TYPE C:\\BBS\\BULLETIN.TXT"}),
            " /C \"TYPE C:\\BBS\\BULLETIN.TXT\"");
  EXPECT_EQ(windowsArgumentTail({"/C", "CLS"}), " /C CLS");
}

}  // namespace
}  // namespace callstats
