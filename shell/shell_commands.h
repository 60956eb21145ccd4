// The commands of callstats-shell: CLS, TYPE name, EXIT.
#pragma once

#include <string>
#include <string_view>

#include "textio/charset/cp437.h"
#include "textio/files/file_system.h"

namespace callstats {

/// Where a command's output and messages go.
class ShellOutput {
 public:
  virtual ~ShellOutput() = default;
  /// Bytes for standard output.
  virtual void out(std::string_view bytes) = 0;
  /// A message for standard error (one line, without its line end).
  virtual void error(std::string_view message) = 0;
  /// Whether CLS can clear standard output: a terminal that moves its cursor (not a log, not
  /// TERM=dumb).
  virtual bool canClearScreen() const = 0;
  /// The glyphs TYPE writes: the terminal's own character set on a terminal, UTF-8 in a log.
  virtual const GlyphSet& typedGlyphs() = 0;
  /// Whether TYPE writes the file's code page 437 bytes as they are instead (a Windows console
  /// shows them itself, and a file keeps them); typedGlyphs is not asked then.
  virtual bool typesBytesAsIs() const { return false; }
  /// Clears the screen, when canClearScreen says it can: by default with the VT sequences.
  virtual void clearScreen();
};

enum class ShellResult { kDone, kFailed, kExit };

/// Runs one command line. The verb (CLS, TYPE, EXIT) is compared without regard to case; the name
/// of TYPE is everything behind "TYPE ", trailing blanks included, and follows the file-name rules
/// of the program's file layer.
ShellResult runShellCommand(std::string_view line, FileSystem& files, ShellOutput& output);

/// TYPE's conversion: the glyphs of the code page 437 bytes in `glyphs`, with the codes a PC
/// screen acts on (bell, backspace, tab, line feed, carriage return) passed through as they are.
void appendTypedText(std::string& out, std::string_view bytes, const GlyphSet& glyphs);

}  // namespace callstats
