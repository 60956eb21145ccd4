// The states of a frame screen: plain text, taken over, handed over to a command, done.
#include "textio/terminal/frame_screen.h"

#include <string>

namespace callstats {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void FrameScreen::takeOver() {
  if (state_ != State::kPlain) return;
  port_.flush();  // the plain text written so far goes first
  port_.takeOver();
  seize();
  state_ = State::kOwned;
}

void FrameScreen::cellsWritten(int16_t row, int16_t column, std::string_view chars) {
  if (state_ == State::kPlain) {
    std::string text;
    plainGlyphs_.append(text, chars);
    port_.write(text);
    return;
  }
  putCells(row, column, chars);
  port_.poll();
}

void FrameScreen::lineEnded() {
  if (state_ == State::kPlain) port_.write(kLineEnd);
}

void FrameScreen::scrolled() {
  if (state_ == State::kPlain) return;  // the line end scrolled the terminal itself
  scrollCells();
  port_.poll();
}

void FrameScreen::cleared() {
  takeOver();
  clearCells();
  port_.poll();
}

void FrameScreen::beep() { port_.write("\a"); }

void FrameScreen::beforeCommand(const Console& console) {
  console.showHeld();
  if (state_ == State::kOwned) {
    giveBack(console.cursor());
    state_ = State::kCommand;
  }
  port_.flush();
  port_.handOver();
}

void FrameScreen::afterCommand() {
  port_.takeBack();
  if (state_ != State::kCommand) return;
  state_ = State::kOwned;
  resume();
}

void FrameScreen::finish(const Console& console) {
  console.showHeld();
  if (state_ == State::kOwned) giveBack(console.cursor());
  state_ = State::kDone;
  port_.flush();
  port_.release();
}

}  // namespace callstats
