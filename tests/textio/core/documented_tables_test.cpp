// The README's and the manual page's tables of locations and error codes against the program's
// own lists: the same numbers in the same order, the same names and the same words, so that a
// location or a code added to the program without its line in the documentation is caught.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "textio/core/locations.h"
#include "textio/core/run_time_error.h"

namespace callstats {
namespace {

std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(CALLSTATS_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

/// The lines of `text` from the one equal to `heading` up to the next heading of the same kind
/// (a line that begins with `headingPrefix`).
std::vector<std::string> section(const std::string& text, const std::string& heading,
                                 const std::string& headingPrefix) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : linesOf(text)) {
    if (line == heading) {
      inside = true;
      continue;
    }
    if (inside && line.rfind(headingPrefix, 0) == 0) break;
    if (inside) lines.push_back(line);
  }
  return lines;
}

struct DocumentedEntry {
  int number;
  std::string name;  // the README's `k...` name; empty for the manual page
  std::string words;
};

/// The rows "| number | words | `name` | ..." (locations) or "| number | words | ..." (codes) of
/// a README table.
std::vector<DocumentedEntry> readmeRows(const std::vector<std::string>& lines, bool named) {
  const std::regex row(named ? R"(^\| (\d+) \| (.*?) \| `(k\w+)` \|.*)"
                             : R"(^\| (\d+) \| (.*?) \|.*)");
  std::vector<DocumentedEntry> rows;
  std::smatch m;
  for (const std::string& line : lines) {
    if (std::regex_match(line, m, row)) {
      rows.push_back({std::stoi(m[1]), named ? m[3].str() : "", m[2].str()});
    }
  }
  return rows;
}

/// The ".TP" paragraphs of a manual page section whose tag is a number: the number and the
/// paragraph's text, joined into one line, with the page's escapes for quotes and minus signs
/// written as the characters.
std::vector<DocumentedEntry> manualEntries(const std::vector<std::string>& lines) {
  std::vector<DocumentedEntry> entries;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP" || !std::regex_match(lines[i + 1], std::regex(R"(\d+)"))) continue;
    DocumentedEntry entry{std::stoi(lines[i + 1]), "", ""};
    for (std::size_t j = i + 2; j < lines.size() && lines[j] != ".TP" && lines[j] != ".PD"; ++j) {
      std::string text = lines[j];
      if (text.rfind(".B ", 0) == 0) text = text.substr(3);
      if (!entry.words.empty()) entry.words += ' ';
      entry.words += text;
    }
    entry.words = std::regex_replace(entry.words, std::regex(R"(\\\(dq)"), "\"");
    entry.words = std::regex_replace(entry.words, std::regex(R"(\\-)"), "-");
    entries.push_back(entry);
  }
  return entries;
}

TEST(DocumentedTablesTest, ReadmeLocationTableIsTheProgramsList) {
  const std::vector<DocumentedEntry> rows =
      readmeRows(section(sourceFile("README.md"), "### Location numbers", "#"), true);
  ASSERT_EQ(rows.size(), std::size(loc::kLocations));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].number);
    EXPECT_EQ(rows[i].number, loc::kLocations[i].number);
    EXPECT_EQ(rows[i].name, loc::kLocations[i].name);
    EXPECT_EQ(rows[i].words, loc::kLocations[i].words);
  }
}

TEST(DocumentedTablesTest, ManualPageLocationListIsTheProgramsList) {
  const std::vector<DocumentedEntry> entries =
      manualEntries(section(sourceFile("doc/callstats.1.in"), ".SS Location numbers", ".S"));
  ASSERT_EQ(entries.size(), std::size(loc::kLocations));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].number);
    EXPECT_EQ(entries[i].number, loc::kLocations[i].number);
    // The words, then the end of the sentence or a remark in parentheses.
    const std::string words(loc::kLocations[i].words);
    EXPECT_TRUE(entries[i].words == words + "." || entries[i].words.rfind(words + " (", 0) == 0)
        << entries[i].words;
  }
}

TEST(DocumentedTablesTest, ReadmeAndManualPageListEveryErrorCode) {
  const std::vector<DocumentedEntry> rows =
      readmeRows(section(sourceFile("README.md"), "## Run-time errors", "### "), false);
  const std::vector<DocumentedEntry> entries =
      manualEntries(section(sourceFile("doc/callstats.1.in"), ".SS Error codes", ".S"));
  ASSERT_EQ(rows.size(), std::size(kErrorCodes));
  ASSERT_EQ(entries.size(), std::size(kErrorCodes));
  for (std::size_t i = 0; i < std::size(kErrorCodes); ++i) {
    SCOPED_TRACE(kErrorCodes[i].code);
    const std::string meaning(kErrorCodes[i].meaning);
    EXPECT_EQ(rows[i].number, kErrorCodes[i].code);
    EXPECT_EQ(rows[i].words, meaning);
    EXPECT_EQ(entries[i].number, kErrorCodes[i].code);
    EXPECT_EQ(entries[i].words.substr(0, meaning.size()), meaning) << entries[i].words;
  }
}

}  // namespace
}  // namespace callstats
