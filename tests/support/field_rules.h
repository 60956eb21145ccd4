// Test support: the text field rules written out one byte at a time, the reference that the
// file table's fast paths are compared with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace callstats::testing {

/// Reads text fields from `data` (the readable bytes) by the rules: blanks skipped, a quoted
/// field up to the next double quote, a plain one up to a comma or a line end, 255 characters at
/// most, then the delimiter step.
class FieldRules {
 public:
  explicit FieldRules(std::string_view data, std::size_t position = 0)
      : data_(data), pos_(position) {}

  bool more() {
    need(pos_);
    return pos_ < data_.size();
  }
  std::size_t position() const { return pos_; }
  /// One behind the highest index whose byte (or whose absence) the reads have looked at.
  std::size_t needed() const { return needed_; }

  /// The next field into `field`; false when the data ends before the field does.
  bool read(std::string& field) {
    field.clear();
    while (more() && data_[pos_] == ' ') ++pos_;
    if (!more()) return false;
    const bool quoted = data_[pos_] == '"';
    if (quoted) ++pos_;
    while (field.size() < 255) {
      if (!more()) return false;
      const char c = data_[pos_++];
      if (quoted ? c == '"' : (c == ',' || c == '\r' || c == '\n')) {
        step(c);
        return true;
      }
      field.push_back(c);
    }
    return true;  // cut at 255: the next byte stays unread
  }

 private:
  void need(std::size_t index) { needed_ = std::max(needed_, index + 1); }

  void step(char c) {
    for (;;) {
      if (c == ',') return;
      if (c == '\r') {
        while (more() && data_[pos_] == '\n') ++pos_;
        return;
      }
      if (c == '\n') {
        if (more() && (data_[pos_] == '\r' || data_[pos_] == '\n')) ++pos_;
        while (more() && data_[pos_] == '\n') ++pos_;
        return;
      }
      // A closing quote, a blank or a tab: the next byte decides.
      if (!more()) return;
      const char next = data_[pos_];
      if (next != ' ' && next != '\t' && next != ',' && next != '\r' && next != '\n') return;
      ++pos_;
      c = next;
    }
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  std::size_t needed_ = 0;
};

}  // namespace callstats::testing
