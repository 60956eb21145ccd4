/*
 * Checks which glyphs stand for the 256 codes of code page 437 under a given locale or codeset,
 * and which TERM value makes a terminal dumb. A look at the terminal's locale runs in a forked
 * child, which arranges its environment, calls terminalGlyphSet and sends one flat report through
 * a pipe; the parent decodes that into a LookResult for the expectations. The codeset and TERM
 * tests call their functions directly in the test process, so the TERM test has to put the
 * variable back.
 */
#include "textio/charset/charset_posix.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/emulation.h"

namespace callstats {
namespace {

// What terminalGlyphSet gave in a process of its own, and the locale it left behind.
struct LookResult {
  bool utf8 = false;
  // Indexed by code. Entries stay empty when the report is cut short, which fails the expectations
  // on the glyphs, since those want at least one byte.
  std::array<std::string, 256> glyphs;
  std::string ctypeAfter;  // setlocale(LC_CTYPE, nullptr) after the look
  // 0 means that no report arrived: MB_CUR_MAX itself is at least 1.
  int mbCurMaxAfter = 0;
};

// Holds borrowed pointers, so the strings behind them must outlive the lookInChild call.
struct Environment {
  // The locale's variables that are set; the others are unset.
  std::vector<std::pair<const char*, const char*>> set;
  // A LC_CTYPE the process had chosen itself before the look.
  const char* ctypeBefore = nullptr;
  // Looks again after setting LC_ALL=C.UTF-8.
  bool lookTwice = false;
};

// One write to a pipe may take only part of the bytes, hence the loop. An error ends it silently,
// and the parent then sees a short report.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Calls terminalGlyphSet in a child (it looks only once per process) with `environment`.
LookResult lookInChild(const Environment& environment) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Cleared first, so that variables of the shell running the tests cannot decide a case: LC_ALL
    // outranks LC_CTYPE, which outranks LANG.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
    for (const auto& [name, value] : environment.set) setenv(name, value, 1);
    if (environment.ctypeBefore != nullptr) std::setlocale(LC_CTYPE, environment.ctypeBefore);
    GlyphSet set = terminalGlyphSet();
    // The second set replaces the first, so the report shows whether the changed variable had an
    // effect.
    if (environment.lookTwice) {
      setenv("LC_ALL", "C.UTF-8", 1);
      set = terminalGlyphSet();
    }
    // The report is '1' or '0', one byte of MB_CUR_MAX, 256 glyphs each behind a length byte, then
    // the locale's name up to the end. A two-byte é travels as 02 C3 A9.
    std::string report(1, set.isUtf8() ? '1' : '0');
    report.push_back(static_cast<char>(MB_CUR_MAX));
    for (int code = 0; code < 256; ++code) {
      const std::string_view glyph = set.glyph(static_cast<uint8_t>(code));
      report.push_back(static_cast<char>(glyph.size()));
      report.append(glyph);
    }
    report.append(std::setlocale(LC_CTYPE, nullptr));
    writeAll(fds[1], report);
    // Leaves without exit handlers or flushing stdio, which would print output buffered before the
    // fork a second time.
    _exit(0);
  }
  // The parent's copy of the write end must go, or read would never report the end and the loop
  // below would hang.
  close(fds[1]);
  std::string report;
  char buffer[4096];
  ssize_t n;
  // Drained before waitpid: a child blocked on a full pipe would otherwise never exit.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  waitpid(child, nullptr, 0);
  LookResult result;
  if (report.size() < 2) return result;
  result.utf8 = report[0] == '1';
  result.mbCurMaxAfter = report[1];
  // Walks the length bytes. With one-byte glyphs only, each entry takes 2 bytes, so the locale's
  // name starts at 2 + 256 * 2 = 514.
  std::size_t at = 2;
  for (int code = 0; code < 256 && at < report.size(); ++code) {
    const auto size = static_cast<std::size_t>(report[at]);
    result.glyphs[code] = report.substr(at + 1, size);
    at += 1 + size;
  }
  // substr throws for a start beyond the end, which a report cut inside a glyph would cause.
  if (at <= report.size()) result.ctypeAfter = report.substr(at);
  return result;
}

// An installed Latin-1 locale, if there is one.
std::optional<std::string> latin1Locale() {
  std::optional<std::string> found;
  if (FILE* list = popen("locale -a 2>/dev/null", "r")) {
    char line[256];
    while (!found && fgets(line, sizeof line, list) != nullptr) {
      std::string name(line);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      std::string lower;
      for (const char c : name) {
        if (c != '-' && c != '_') lower.push_back(static_cast<char>(std::tolower(c)));
      }
      // "de_DE.ISO-8859-1" becomes "dede.iso88591" and matches; "ISO-8859-15" ends in "so885915"
      // and does not. The name is returned as listed, since setlocale needs that spelling.
      if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, "iso88591") == 0) found = name;
    }
    pclose(list);
  }
  return found;
}

void expectStandInsOnly(const std::array<std::string, 256>& glyphs) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(glyphs[code], std::string(1, cp437StandIn(static_cast<uint8_t>(code)))) << code;
  }
}

void expectUtf8(const std::array<std::string, 256>& glyphs) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(glyphs[code], cp437Glyph(static_cast<uint8_t>(code))) << code;
  }
}

TEST(TerminalGlyphSetTest, FollowsTheLocalesCodesetAndPutsTheLocaleBack) {
  struct Case {
    const char* name;
    Environment environment;
    bool utf8;
  };
  // The xx_YY rows name locales that are not installed, so only the codeset written in the name
  // can decide them. The last row switches to C.UTF-8 after the first look and still expects the
  // first answer.
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", {{{"LC_ALL", "C.UTF-8"}}}, true},
      {"LANG=C.UTF-8", {{{"LANG", "C.UTF-8"}}}, true},
      {"LC_CTYPE=C.UTF-8", {{{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}}, true},
      {"LC_ALL=C over LANG", {{{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}}, false},
      {"LC_ALL=C", {{{"LC_ALL", "C"}}}, false},
      {"POSIX", {{{"LC_ALL", "POSIX"}}}, false},
      {"nothing set", {}, false},
      {"not installed, UTF-8", {{{"LC_ALL", "xx_YY.utf8"}}}, true},
      {"not installed, no codeset", {{{"LC_ALL", "xx_YY"}}}, false},
      {"looked at once", {{{"LC_ALL", "C"}}, nullptr, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LookResult result = lookInChild(c.environment);
    EXPECT_EQ(result.utf8, c.utf8);
    if (c.utf8) {
      expectUtf8(result.glyphs);
    } else {
      expectStandInsOnly(result.glyphs);
    }
    // The child chose no locale itself in these cases, so it must be back in the "C" a program
    // starts with, where a character is one byte.
    EXPECT_EQ(result.ctypeAfter, "C");
    EXPECT_EQ(result.mbCurMaxAfter, 1);
  }
}

TEST(TerminalGlyphSetTest, ALocaleTheProgramChoseItselfStays) {
  if (testing::hostLocaleUnreadable("C.UTF-8")) GTEST_SKIP() << "C.UTF-8 is of another byte order";
  // The variables and the process's own choice disagree on purpose: LC_ALL=C decides the glyphs,
  // while the chosen C.UTF-8 must survive the look.
  const LookResult result = lookInChild({{{"LC_ALL", "C"}}, "C.UTF-8"});
  EXPECT_FALSE(result.utf8);
  EXPECT_EQ(result.ctypeAfter, "C.UTF-8");
}

void expectLatin1(const LookResult& result) {
  EXPECT_FALSE(result.utf8);
  EXPECT_EQ(result.glyphs[0x82], "\xE9");  // é
  EXPECT_EQ(result.glyphs[0xE1], "\xDF");  // ß
  EXPECT_EQ(result.glyphs[0xDB], "#");     // █
  EXPECT_EQ(result.glyphs[0xBA], "|");     // ║
  for (int code = 0; code < 256; ++code) {
    // On a failure this leaves only the helper; the calling test goes on.
    ASSERT_EQ(result.glyphs[code].size(), 1u) << code;
    const auto byte = static_cast<unsigned char>(result.glyphs[code][0]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && !(byte >= 0x80 && byte <= 0x9F)) << code;
  }
}

TEST(TerminalGlyphSetTest, Latin1LocaleGivesLatin1Bytes) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  const std::optional<std::string> locale = latin1Locale();
  if (!locale) GTEST_SKIP() << "no Latin-1 locale installed (locale -a)";
  const LookResult result = lookInChild({{{"LC_ALL", locale->c_str()}}});
  expectLatin1(result);
  EXPECT_EQ(result.ctypeAfter, "C");
}

TEST(TerminalGlyphSetTest, ANotInstalledLocaleStillNamesItsCodeset) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  // The codeset lies between the dot and the "@", so the modifier must not become part of its
  // name.
  expectLatin1(lookInChild({{{"LANG", "xx_YY.ISO-8859-1@euro"}}}));
}

TEST(GlyphSetForCodesetTest, Utf8NamesInAnyCase) {
  for (const char* name : {"UTF-8", "utf-8", "Utf8", "UTF8", "utf8"}) {
    EXPECT_TRUE(glyphSetForCodeset(name).isUtf8()) << name;
  }
  // "UTF-8 " with its trailing blank shows that names are not trimmed.
  for (const char* name : {"UTF-16", "UTF-8 ", "ISO-8859-1"}) {
    EXPECT_FALSE(glyphSetForCodeset(name).isUtf8()) << name;
  }
}

TEST(GlyphSetForCodesetTest, UnknownOrAsciiCodesetsGiveStandIns) {
  // ANSI_X3.4-1968 is the name glibc gives ASCII, as in its "C" locale.
  for (const char* name : {"NO-SUCH-CODESET", "", "ANSI_X3.4-1968"}) {
    SCOPED_TRACE(name);
    const GlyphSet set = glyphSetForCodeset(name);
    EXPECT_FALSE(set.isUtf8());
    std::array<std::string, 256> glyphs;
    for (int code = 0; code < 256; ++code) glyphs[code] = set.glyph(static_cast<uint8_t>(code));
    expectStandInsOnly(glyphs);
  }
}

bool iconvKnows(const char* codeset) {
  const iconv_t converter = iconv_open(codeset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(converter);
  return true;
}

// Sets whose bytes 0x80 to 0x9F hold glyphs: a terminal still takes those bytes as control codes.
TEST(GlyphSetForCodesetTest, BytesOfTheC1RangeAreNeverUsed) {
  if (testing::withoutConverters()) GTEST_SKIP() << testing::kNoConverters;
  struct Case {
    const char* codeset;
    uint8_t code;
    std::string shown;
  };
  // The rows sit on both sides of the range's end: KOI8-R's 0xA0 is used as it is, while 0x80
  // gives way to "-".
  const Case cases[] = {
      {"KOI8-R", 0xCD, "\xA0"},  // ═ is 0xA0 in KOI8-R
      {"KOI8-R", 0xC4, "-"},     // ─ is 0x80
      {"KOI8-R", 0xDB, "#"},     // █ is 0x8D
      {"KOI8-R", 0xF8, "o"},     // ° is 0x9C
      {"IBM437", 0xC9, "\xC9"},  // the code page itself
      {"IBM437", 0x82, "e"},     // é is 0x82
      {"IBM437", 0x01, "o"},     // ☺ would be 0x01
      {"ISO-8859-15", 0x82, "\xE9"},
      {"ISO-8859-15", 0xAB, "?"},  // ½ is 0xBD in Latin-1; Latin-9 has none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + std::to_string(c.code));
    // A codeset iconv lacks counts as a failure, not a skip, and the remaining rows still run.
    if (!iconvKnows(c.codeset)) {
      ADD_FAILURE() << "iconv has no " << c.codeset;
      continue;
    }
    EXPECT_EQ(glyphSetForCodeset(c.codeset).glyph(c.code), c.shown);
  }
}

TEST(TerminalIsDumbTest, OnlyTermDumbExactly) {
  const char* saved = std::getenv("TERM");
  // Copied because setenv and unsetenv below may invalidate what getenv returned; afterwards the
  // pointer only tells set from unset.
  const std::string savedValue = saved != nullptr ? saved : "";
  struct Case {
    const char* term;  // nullptr: unset
    bool dumb;
  };
  const Case cases[] = {{"dumb", true},   {"xterm", false}, {"DUMB", false},
                        {"dumb ", false}, {"", false},      {nullptr, false}};
  for (const Case& c : cases) {
    if (c.term == nullptr) {
      unsetenv("TERM");
    } else {
      setenv("TERM", c.term, 1);
    }
    EXPECT_EQ(terminalIsDumb(), c.dumb) << (c.term != nullptr ? c.term : "(unset)");
  }
  if (saved != nullptr) {
    setenv("TERM", savedValue.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
}  // namespace callstats
