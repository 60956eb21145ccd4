// The manual page's location table and the error codes of the sysop's manual (doc/manual.md) and
// of the manual page against the program's own lists: the same numbers in the same order, the
// same names and the same words, so that a location or a code added to the program without its
// line in the documentation is caught.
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
  std::string name;  // the location's `k...` name; empty for an error code
  std::string words;
};

/// The rows "| number | words | ..." of a Markdown table.
std::vector<DocumentedEntry> markdownRows(const std::vector<std::string>& lines) {
  const std::regex row(R"(^\| (\d+) \| (.*?) \|.*)");
  std::vector<DocumentedEntry> rows;
  std::smatch m;
  for (const std::string& line : lines) {
    if (std::regex_match(line, m, row)) rows.push_back({std::stoi(m[1]), "", m[2].str()});
  }
  return rows;
}

/// The page's escapes for quotes and minus signs written as the characters.
std::string unescaped(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\\(dq)"), "\"");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

/// The rows of the tbl table between ".TS" and ".TE" in `lines`, each row's text blocks
/// ("T{" ... "T}") joined into it, so that a row reads "number|words\n.br\n\fIname\fP|codes";
/// the table's format lines, its heading and its rule are skipped: only rows that begin with a
/// number count.
std::vector<DocumentedEntry> manualTableRows(const std::vector<std::string>& lines) {
  std::vector<std::string> joined;
  std::string current;
  bool inTable = false;
  bool inBlock = false;
  for (const std::string& line : lines) {
    if (line == ".TS" || line == ".TE") {
      inTable = line == ".TS";
      continue;
    }
    if (!inTable) continue;
    current += (current.empty() ? "" : "\n") + line;
    if (line.ends_with("T{")) {
      inBlock = true;
    } else if (line.rfind("T}", 0) == 0) {
      inBlock = false;
    }
    if (!inBlock) {
      joined.push_back(current);
      current.clear();
    }
  }
  const std::regex row(R"(^(\d+)\|T\{\n(.*)\n\.br\n\\fI(k\w+)\\fP\nT\}\|(T\{\n.*\nT\})?$)");
  std::vector<DocumentedEntry> rows;
  std::smatch m;
  for (const std::string& line : joined) {
    if (!std::regex_match(line, m, row)) {
      EXPECT_FALSE(std::regex_search(line, std::regex(R"(^\d)")))
          << "a row not understood: " << line;
      continue;
    }
    rows.push_back({std::stoi(m[1]), m[3].str(), unescaped(m[2].str())});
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
    entry.words = unescaped(entry.words);
    entries.push_back(entry);
  }
  return entries;
}

TEST(DocumentedTablesTest, ManualPageLocationTableIsTheProgramsList) {
  const std::vector<DocumentedEntry> rows =
      manualTableRows(section(sourceFile("doc/callstats.1.in"), ".SS Location numbers", ".S"));
  ASSERT_EQ(rows.size(), std::size(loc::kLocations));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].number);
    EXPECT_EQ(rows[i].number, loc::kLocations[i].number);
    EXPECT_EQ(rows[i].name, loc::kLocations[i].name);
    EXPECT_EQ(rows[i].words, loc::kLocations[i].words);
  }
}

TEST(DocumentedTablesTest, GuideAndManualPageListEveryErrorCode) {
  const std::vector<DocumentedEntry> rows =
      markdownRows(section(sourceFile("doc/manual.md"), "### Error codes", "#"));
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
