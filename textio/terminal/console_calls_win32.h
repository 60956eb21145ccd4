// The seam of every console call on Windows: the port and the screens make them through it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace callstats {

/// A Win32 handle: a console screen buffer, the console's keyboard, a file or a pipe.
using OsHandle = void*;

/// A rectangle of console buffer cells, counted from 0, both edges included.
struct CellRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  int rows() const { return bottom - top + 1; }
  int columns() const { return right - left + 1; }
};

/// What GetConsoleScreenBufferInfo tells: the window's place in the buffer, the cursor's cell.
struct ConsoleWindow {
  CellRect window;
  int16_t cursorColumn = 0;
  int16_t cursorRow = 0;
};

/// The cursor's shape: its size (percent of a cell) and whether it shows.
struct CursorShape {
  uint32_t size = 25;
  bool visible = true;
};

/// Every console call the port and the screens make, so that tests can drive them without a
/// console. The real one is ConsoleCalls::system().
class ConsoleCalls {
 public:
  virtual ~ConsoleCalls() = default;

  /// The calls of the system (kernel32), for the program.
  static ConsoleCalls& system();

  virtual bool getMode(OsHandle handle, uint32_t& mode) = 0;
  virtual bool setMode(OsHandle handle, uint32_t mode) = 0;
  /// 0 when there is no console.
  virtual unsigned outputCodePage() = 0;
  virtual bool setOutputCodePage(unsigned codePage) = 0;
  virtual bool getCursorShape(OsHandle output, CursorShape& shape) = 0;
  virtual bool setCursorShape(OsHandle output, const CursorShape& shape) = 0;
  virtual bool getWindow(OsHandle output, ConsoleWindow& window) = 0;
  virtual bool setCursorPosition(OsHandle output, int16_t column, int16_t row) = 0;
  /// Puts `count` glyphs (UTF-16) with `attribute` into buffer row `row` from column `column` on.
  virtual bool writeCells(OsHandle output, int16_t row, int16_t column, const wchar_t* glyphs,
                          std::size_t count, uint16_t attribute) = 0;
  /// Moves the rows of `area` up by `rows` within it; its last `rows` rows become blanks with
  /// `attribute`. Nothing outside `area` changes.
  virtual bool scrollUp(OsHandle output, const CellRect& area, int rows, uint16_t attribute) = 0;
  /// Whether VT sequences written with VT processing on take effect: tried on a screen buffer of
  /// its own that is never shown (a console may take the mode and still write the sequences as
  /// characters).
  virtual bool vtSequencesTakeEffect() = 0;
  /// WriteFile: a console, a file or a pipe, the bytes as they are.
  virtual bool write(OsHandle output, const char* data, uint32_t length, uint32_t& written) = 0;
  virtual void flushInput(OsHandle input) = 0;
  /// Adds or removes the console control handler, which passes each event to
  /// WindowsTerminalPort::handleControlEvent.
  virtual bool setControlHandler(bool add) = 0;
  /// Milliseconds since the system started (GetTickCount64).
  virtual uint64_t milliseconds() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
  /// Ends the process (ExitProcess); a test's fake returns.
  virtual void exitProcess(uint32_t status) = 0;
};

}  // namespace callstats
