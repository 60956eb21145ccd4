// Where the bulk pass over plain and quoted fields ends, on every vector path: cases worked out
// from the field rules, the paths against the rules and against each other on random bytes, and
// quoted fields next to each other at every place of the pass's chunks.
#include "textio/bytes/field_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/field_rules.h"
#include "support/vector_paths.h"

namespace callstats::bytes {
namespace {

using namespace std::string_literals;

struct PassCase {
  const char* name;
  std::string bytes;
  std::size_t start;
  std::size_t limit;  // bytes[start..limit] are readable
  std::size_t end;    // where reading the fields up to the first one the limit cuts leaves the
                      // read position
};

std::string repeated(const char* piece, int times) {
  std::string bytes;
  while (times-- > 0) bytes += piece;
  return bytes;
}

const std::string k64(64, 'a');
const std::string k200(200, 'a');

const PassCase kCases[] = {
    {"lines and a comma", "ab,cd\r\nef\r\ngh", 0, 12, 11},
    {"the limit ends the stretch", "ab\r\ncd\r\nef\r\n", 0, 7, 4},
    {"a delimiter at the limit is no end", "ab\r\ncd\r\nef", 0, 6, 4},
    {"a line end cut at the limit", "ab\r\ncd\r\n", 0, 7, 4},
    {"a line end cut at the limit, first line", "ab\r\ncd", 0, 3, 0},
    {"lone carriage returns", "a\rb\rc", 0, 4, 4},
    {"lone line feeds", "a\nb\nc", 0, 4, 4},
    {"line feed then carriage return", "a\n\rb\rc", 0, 5, 5},
    {"two carriage returns and a line feed", "a\r\r\nb", 0, 4, 4},
    {"empty fields between commas", "a,,,b", 0, 4, 4},
    {"starting on a delimiter", ",\r\nab", 0, 4, 3},
    {"starting behind the first bytes", "xx,ab\r\ncd", 3, 8, 7},
    {"a quoted first field", "\"ab\",cd,ef", 0, 9, 8},
    {"a quoted first field after blanks", "  \"ab\",cd,ef", 0, 11, 10},
    {"a quoted later field", "ab\r\n\"cd\"\r\nef", 0, 11, 10},
    {"a quoted field holds delimiters", "ab,\"c,d\r\ne\"\r\nf,g", 0, 15, 15},
    {"blanks, tabs and a comma behind the closing quote", "\"ab\" \t ,cd,e", 0, 11, 11},
    {"another byte behind the closing quote", "\"ab\"cd,e", 0, 7, 7},
    {"two quoted fields in a row", "\"ab\"\"cd\",e\r\nf", 0, 12, 12},
    {"a quoted field not closed before the limit", "ab,  \"cd\r\nef", 0, 11, 3},
    {"a quoted field closed at the limit", "ab,\"cd\"", 0, 6, 3},
    {"the line end behind a quoted field cut at the limit", "ab,\"cd\"\r\n\nx", 0, 9, 3},
    {"a quoted field of 254 characters", "\"" + std::string(254, 'q') + "\",x,y", 0, 259, 259},
    // The closing quote stays unread and opens a field the data does not close.
    {"a quoted field of 255 characters is cut", "\"" + std::string(255, 'q') + "\",x,y", 0, 260,
     256},
    {"an unclosed quoted field is cut", "a,\"" + std::string(300, 'q') + "\r\nb", 0, 305, 305},
    {"a quoted field cut at the limit's byte is not passed", "a,\"" + std::string(255, 'q') + "x",
     0, 258, 2},
    {"quotes inside fields are ordinary", "a\"b, c\"d\r\n x \"\r\nef", 0, 17, 16},
    {"a quote behind one blank after text", "ab: \"cd\"\r\nef", 0, 11, 10},
    {"a quote after two blanks after text", "ab:  \"cd\"\r\nef", 0, 12, 11},
    {"a field of 254 bytes is plain", std::string(254, 'a') + ",b,c", 0, 257, 257},
    {"a field of 255 bytes is cut", std::string(255, 'a') + ",b,c", 0, 258, 258},
    {"a field cut at the limit's byte is not passed", "ab\r\n" + std::string(260, 'a'), 0, 259, 4},
    {"blanks before a field are not its characters",
     "x," + std::string(100, ' ') + std::string(155, 'a') + ",b", 0, 258, 258},
    {"a long run after plain fields", "ab,cd\r\n" + std::string(300, 'a') + "\r\nef", 0, 310, 309},
    {"a long run with no delimiter yet", "ab\r\n" + std::string(300, 'a'), 0, 303, 259},
    {"a run of tabs is cut every 255 bytes", "a," + std::string(600, '\t') + ",b", 0, 603, 603},
    {"a run of blanks to the limit", "a," + std::string(600, ' ') + "b", 0, 602, 2},
    {"a quoted field far in", k64 + "," + k64 + "," + k64 + ",\"q\"\r\nz", 0, 200, 200},
    {"an unclosed quote far in", k64 + "," + k64 + "," + k64 + ",\"q\r\nz", 0, 199, 195},
    {"a quoted field after a chunk of blanks", "a," + std::string(130, ' ') + "\"q\"\r\nz", 0, 137,
     137},
    {"an unclosed quote after a chunk of blanks", "a," + std::string(130, ' ') + "\"q\r\nz", 0, 136,
     2},
    {"an unclosed quote after a line end across chunks", k64 + k64.substr(0, 63) + "\n\"q\r\nz", 0,
     132, 128},
    {"a line feed every 200 bytes", k200 + "\n" + k200 + "\n" + k200 + "\nz", 0, 603, 603},
    {"carriage returns only, far apart", k200 + "\r" + k200 + "\r" + k200 + "\rz", 0, 603, 603},
    // The last bytes before the limit told in one go: a line end right before the field at the
    // limit, and a quoted field among them.
    {"a line end right before the field at the limit",
     k200 + "\n" + std::string(100, 'a') + "\r\nx", 0, 303, 303},
    {"a quoted field among the last bytes",
     k200 + "\n" + std::string(50, 'a') + ",\"q\"" + std::string(40, 'a') + "\r\nx", 0, 297, 297},
    {"the run of line ends goes on at the limit", k64 + k64 + "\r\n\n\n\nb", 0, 130, 0},
    // The last delimiter before the limit, far behind the start: a quoted field that the 255
    // characters cut may hold it, or end right before it.
    {"a delimiter inside a quoted field the 255 characters cut",
     "\"" + std::string(253, 'q') + ",q" + std::string(60, 'b'), 0, 300, 256},
    {"a delimiter right behind a quoted field the 255 characters cut",
     "\"" + std::string(255, 'q') + "," + std::string(60, 'b'), 0, 300, 257},
    {"a delimiter behind a plain stretch of 255 bytes behind a double quote",
     "\"a\"\r\n" + std::string(255, 'b') + "\r\n" + std::string(60, 'c'), 0, 320, 262},
    // A start behind a line end, as where a read begins behind a line: a double quote that opens
    // the first field, right at the start or behind blanks, is no plain byte.
    {"an unclosed quote right at a start behind a line end",
     "ab\n\"q\r\n" + std::string(130, 'a') + "\r\nz", 3, 139, 3},
    {"an unclosed quote behind blanks at a start behind a line end",
     "ab\n  \"q\r\n" + std::string(130, 'a') + "\r\nz", 3, 141, 3},
    {"bytes before the start are no field's", "L \"q\r\n" + std::string(130, 'a') + "\r\nz", 1, 137,
     1},
    {"one blank behind a line end, then an unclosed quote",
     "ab\r\n" + std::string(130, 'a') + "\r\n \"q\r\n" + k200, 0, 300, 136},
    {"a line end cut at the limit behind a quoted field with a comma",
     std::string(70, 'a') + "\r\nx, \"c,d\" e" + std::string(60, 'b') + "\r\n", 0, 143, 81},
    {"the same line end whole",
     std::string(70, 'a') + "\r\nx, \"c,d\" e" + std::string(60, 'b') + "\r\nz", 0, 144, 144},
    {"a run of delimiters is passed step by step up to the limit", "\r\n\r\n\n\n,,\r\r", 0, 9, 9},
    {"nothing but delimiters before the last byte", "\r\n\r\n\n\n,,\r\rz", 0, 10, 10},
    // Runs of delimiters that reach the limit, which may cut a line end.
    {"a run of commas to the limit", "ab" + std::string(500, ','), 0, 501, 501},
    {"a run of commas from inside it", std::string(500, ','), 37, 499, 499},
    {"a run of carriage returns to the limit", "ab" + std::string(500, '\r'), 0, 501, 501},
    {"a run of CR LF to the limit, the last one cut", "ab\r\n" + repeated("\r\n", 250), 0, 503,
     502},
    {"a run of LF CR to the limit", "ab" + repeated("\n\r", 250), 0, 501, 501},
    {"a run of LF LF CR to the limit", "ab" + repeated("\n\n\r", 150), 0, 451, 451},
    {"line feeds behind a carriage return to the limit", "ab,c\r" + std::string(500, '\n'), 0, 504,
     3},
    {"line feeds behind a carriage return behind a quoted field with a comma",
     std::string(70, 'a') + "\r\nx, \"c,d\"\r" + std::string(100, '\n'), 0, 180, 74},
};

class FieldPassTest : public testing::OnVectorPath {
 protected:
  // Reads the fields of `bytes` from `start` by the rules; then each place the pass may give
  // for a limit is `start` or one of these places that no more than bytes[..limit] decided.
  void readPlaces(const std::string& bytes, std::size_t start) {
    testing::FieldRules rules(bytes, start);
    places_.assign(1, {start, start, false});
    std::string field;
    while (rules.more() && rules.read(field)) {
      places_.push_back({rules.position(), rules.needed(), field.size() == 255});
    }
  }

  // The pass gives the last place the reads stand at that no more than bytes[..limit] decided,
  // behind fields that end before the limit (one of 255 characters before the limit's byte).
  void expectReadPlace(const std::string& bytes, std::size_t start, std::size_t limit) {
    const std::size_t got = passFields(bytes.data(), start, limit);
    std::size_t last = start;
    for (const Place& place : places_) {
      if (place.at <= limit && place.needed <= limit + 1 && !(place.cut && place.at == limit)) {
        last = place.at;
      }
    }
    if (got == last) return;
    ADD_FAILURE() << "start " << start << ", limit " << limit << ": " << got << ", not " << last
                  << ", bytes " << ::testing::PrintToString(bytes);
  }

 private:
  struct Place {
    std::size_t at;      // where the reads stand
    std::size_t needed;  // one behind the last byte they looked at to get there
    bool cut;            // behind a field of 255 characters, its next byte unread
  };
  std::vector<Place> places_;
};

TEST_P(FieldPassTest, Cases) {
  for (const PassCase& c : kCases) {
    ASSERT_LT(c.limit, c.bytes.size()) << c.name;
    EXPECT_EQ(passFields(c.bytes.data(), c.start, c.limit), c.end) << c.name;
  }
}

// Random bytes of the classes the pass tells apart, at every start and limit: the vector paths
// give what the portable one gives.
TEST_P(FieldPassTest, SameAsPortablePath) {
  std::mt19937 random(437);
  const char alphabet[] = {',', '\r', '\n', ' ', ' ', ' ', '"', 'a', 'a', 'a', 'a', '\t', '\xff'};
  std::string bytes(700, 'a');
  for (int round = 0; round < 400; ++round) {
    // From dense delimiters to long runs without one.
    const int rarity = 1 + round % 60;
    for (char& c : bytes) {
      c = random() % rarity == 0 ? alphabet[random() % sizeof alphabet] : 'a';
      if (round % 3 == 0 && c == '"') c = 'a';  // some rounds without quotes
    }
    for (int trial = 0; trial < 8; ++trial) {
      const std::size_t start = random() % 300;
      const std::size_t limit = start + 1 + random() % (bytes.size() - start - 1);
      const std::size_t got = passFields(bytes.data(), start, limit);
      ASSERT_TRUE(forceVectorPath(VectorPath::kPortable));
      const std::size_t expected = passFields(bytes.data(), start, limit);
      ASSERT_TRUE(forceVectorPath(GetParam()));
      ASSERT_EQ(got, expected) << "round " << round << ", start " << start << ", limit " << limit;
    }
  }
}

// The same random bytes, and bytes made of quoted fields, against the rules: the pass gives a
// place where reading the fields from the start leaves the read position.
TEST_P(FieldPassTest, LandsWhereTheReadsStand) {
  std::mt19937 random(1437);
  const char alphabet[] = {',', '\r', '\n', ' ', ' ', ' ', '"', 'a', 'a', 'a', 'a', '\t', '\xff'};
  const char* pieces[] = {"\"q\"", "\"a,b\"", "\"c\r\nd\"", "\"\"", " ",
                          "\t",    ",",       "\r\n",       "\n",   "xy"};
  std::string bytes;
  for (int round = 0; round < 600; ++round) {
    bytes.clear();
    if (round % 2 == 0) {
      const int rarity = 1 + round % 60;
      while (bytes.size() < 700) {
        bytes += random() % rarity == 0 ? alphabet[random() % sizeof alphabet] : 'a';
      }
    } else {  // quoted fields, often one right behind another's closing quote
      while (bytes.size() < 700) {
        bytes += pieces[random() % std::size(pieces)];
        if (random() % 4 == 0) bytes += std::string(random() % 70, 'a');
      }
    }
    for (int trial = 0; trial < 8; ++trial) {
      const std::size_t start = random() % 300;
      readPlaces(bytes, start);
      for (int limits = 0; limits < 8; ++limits) {
        expectReadPlace(bytes, start, start + 1 + random() % (bytes.size() - start - 1));
      }
    }
    if (HasFailure()) return;
  }
}

// Chunks where quoted fields stand beside double quotes that open no field: pairs inside a
// field (ordinary bytes), a quoted field right behind a closing quote, a pair inside a field that
// holds a delimiter, and one still open at the chunk's end. At every limit the pass gives the
// last place the reads stand at.
TEST_P(FieldPassTest, QuotesInsideFieldsBesideQuotedFields) {
  const std::string head = k64 + "\r\n";
  const std::string tails[] = {
      "ab \"cd\" ef,\"g,h\",ij\r\nkl",
      "to ALL: \"disk board\", \"x,y\"\r\nz",
      "\"ab\"\"cd\",\"e,f\"\r\ng",
      "\"ab\" \"c,d\",e\r\nf",
      "x\"a,b\"y,\"q\"\r\nz",
      "x\"a\"y\"b\"z,\"q,r\"\r\ns",
      std::string(50, 'a') + "\"b" + std::string(40, ' ') + "c\",\"d\"\r\ne",
      "\"q\"," + std::string(56, 'a') + "\"bc\"\r\nd",
  };
  for (const std::string& tail : tails) {
    for (const std::size_t shift :
         {std::size_t{0}, std::size_t{7}, std::size_t{33}, std::size_t{60}}) {
      const std::string bytes = std::string(shift, 'a') + head + tail + "\r\n" + k64;
      readPlaces(bytes, 0);
      for (std::size_t limit = 1; limit + 1 < bytes.size(); ++limit) {
        expectReadPlace(bytes, 0, limit);
      }
    }
    if (HasFailure()) return;
  }
}

// Runs of delimiters drawn at random behind a plain field, a quoted one with a delimiter or
// the start, long enough to span chunks: from the start and from places in the run, the place the
// pass gives for every limit is the last one the reads stand at.
TEST_P(FieldPassTest, RunsOfDelimitersAtEveryLimit) {
  std::mt19937 random(1026);
  const char* before[] = {"", "ab", "x, \"c,d\"", "x, \"c,d\" e", "ab,\n"};
  const char* alphabets[] = {",\r\n", "\r\n", "\n\n\r", "\r\r\n", ",,,\n"};
  for (const char* head : before) {
    for (const char* alphabet : alphabets) {
      for (int round = 0; round < 6; ++round) {
        std::string bytes = head;
        const std::size_t length = 1 + random() % 200;
        for (std::size_t i = 0; i < length; ++i) {
          bytes += alphabet[random() % std::char_traits<char>::length(alphabet)];
        }
        bytes += "z";
        // From the start, and from places inside the run where the reads stand.
        testing::FieldRules rules(bytes);
        std::vector<std::size_t> starts{0};
        std::string field;
        while (rules.more() && rules.read(field)) starts.push_back(rules.position());
        for (int pick = 0; pick < 4; ++pick) {
          const std::size_t start = pick == 0 ? 0 : starts[random() % starts.size()];
          readPlaces(bytes, start);
          for (std::size_t limit = start + 1; limit + 1 < bytes.size(); ++limit) {
            expectReadPlace(bytes, start, limit);
          }
        }
        if (HasFailure()) return;
      }
    }
  }
}

// A quoted field whose closing quote (and the blanks and tabs behind it) ends at every place of
// a chunk, with a field right behind it that opens with a double quote or holds a delimiter,
// the data ending there or going on; every limit.
TEST_P(FieldPassTest, QuotedFieldsNextToEachOtherAtEveryChunkPlace) {
  const char* behind[] = {"\"\n\"", "\"\"",        " \"a,b\"\r\n", "\t\"a\r\nb\"\r\n", " \t \"\"x,",
                          "\"\"\"", ",\"a,\"\r\n", "x,y\r\n",      "\r\n\"a,b\",c\r\n"};
  const char* ends[] = {"", "\"", "\r\nz,w\r\n"};
  for (const char* next : behind) {
    for (const char* end : ends) {
      for (std::size_t pad = 0; pad < 140; ++pad) {
        std::string bytes = ",";
        bytes.append(pad, 'a').append("\n\"q\"").append(next).append(end).append("zz");
        readPlaces(bytes, 0);
        for (std::size_t limit = 1; limit + 1 < bytes.size(); ++limit) {
          expectReadPlace(bytes, 0, limit);
        }
        if (HasFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldPassTest, ::testing::ValuesIn(testing::kEveryVectorPath),
                         testing::vectorPathName);

}  // namespace
}  // namespace callstats::bytes
