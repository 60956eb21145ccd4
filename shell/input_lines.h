// The commands of callstats-shell's standard-input mode: standard input line by line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace callstats {

/// A byte stream read line by line: a line ends at a line feed, which is not part of it; a last
/// line without one still counts. Once the input has ended (or failed) it is not read again, so
/// a terminal's end of input (Ctrl+D) behind part of a line ends the commands too.
class InputLines {
 public:
  /// Reads up to `capacity` bytes into `buffer`: their count, 0 at the end or on a failure.
  using ReadCall = std::function<std::size_t(char* buffer, std::size_t capacity)>;

  explicit InputLines(ReadCall read) : read_(std::move(read)) {}

  /// The next line into `line`; false when there is none.
  bool readLine(std::string& line);

 private:
  bool fill();

  ReadCall read_;
  char buffer_[4096];
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

}  // namespace callstats
