// The delimiter step of the field rules: what a read consumes behind a field, so that the next
// read begins at the next field.
//
// It begins with the character that ended the field, consumed already: a comma ends it; a
// carriage return takes the line feeds right behind it; a line feed takes one carriage return
// or line feed behind it and then the line feeds behind that; a closing double quote, a blank
// or a tab looks at the next character, takes it when it is a blank, a tab, a comma or a line
// end and goes on by these rules, and leaves any other character unread. The end of the
// readable data ends the step.
//
// With internal linkage, like everything the vector paths compile (vector_chunk.h): the bulk
// pass of each path makes the step inside its path's target region.
#pragma once

#include <cstdint>

namespace callstats {
namespace {

/// The step behind one field, made over bytes as they come (a block, then the next one).
class DelimiterStep {
 public:
  /// The step that `ended` (consumed) begins.
  explicit DelimiterStep(char ended) : state_(stateBehind(ended)) {}

  /// Takes what the step consumes of [p, end), moving p behind it. True when the step is over
  /// (the next read begins at p); false when p reached `end` and the byte there decides.
  bool over(const char*& p, const char* end) {
    for (;;) {
      switch (state_) {
        case State::kOver:
          return true;
        case State::kLineFeeds:
          while (p < end && *p == '\n') ++p;
          if (p == end) return false;
          state_ = State::kOver;
          return true;
        case State::kBehindLineFeed:
          if (p == end) return false;
          if (*p == '\r' || *p == '\n') ++p;
          state_ = State::kLineFeeds;
          break;
        case State::kBehindOther:
          if (p == end) return false;
          if (!takenBehindOther(*p)) {
            state_ = State::kOver;
            return true;
          }
          state_ = stateBehind(*p++);
          break;
      }
    }
  }

 private:
  enum class State : uint8_t {
    kOver,            // behind a comma, or the next character stays unread
    kLineFeeds,       // behind a carriage return: the line feeds that follow
    kBehindLineFeed,  // one carriage return or line feed, then the line feeds that follow
    kBehindOther,     // behind a closing quote, a blank or a tab: the next character decides
  };

  static State stateBehind(char ended) {
    switch (ended) {
      case ',':
        return State::kOver;
      case '\r':
        return State::kLineFeeds;
      case '\n':
        return State::kBehindLineFeed;
      default:
        return State::kBehindOther;
    }
  }

  static bool takenBehindOther(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
  }

  State state_;
};

}  // namespace
}  // namespace callstats
