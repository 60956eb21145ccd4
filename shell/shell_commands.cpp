// CLS and TYPE as the bulletin is shown with them.
#include "shell/shell_commands.h"

#include <array>

#include "textio/core/text.h"

namespace callstats {

namespace {

// The first sequence homes the cursor; the second erases the screen.
constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";

// Bell, backspace, tab, line feed and carriage return, which act on the screen instead of showing
// a glyph.
bool isScreenControl(unsigned char c) { return c == 7 || c == 8 || c == 9 || c == 10 || c == 13; }

ShellResult typeFile(std::string_view name, FileSystem& files, ShellOutput& output) {
  const std::string capitalized = capitalizedFileName(name);
  if (capitalized.empty()) {
    output.error("TYPE needs a file name");
    return ShellResult::kFailed;
  }
  FileHandle handle = 0;
  int64_t size = 0;
  const OsStatus opened = files.openForReading(files.resolveName(capitalized), handle, size);
  if (opened.failed()) {
    const bool missing = opened == OsStatus::failure(errc::kFileNotFound) ||
                         opened == OsStatus::failure(errc::kPathNotFound);
    output.error((missing ? "File not found - " : "Cannot read - ") + capitalized);
    return ShellResult::kFailed;
  }
  ShellResult result = ShellResult::kDone;
  const bool asIs = output.typesBytesAsIs();
  // In as-is mode the set goes unused and only gives the reference something to bind to; the
  // output is not asked for its glyphs.
  const GlyphSet& glyphs = asIs ? GlyphSet::utf8() : output.typedGlyphs();
  std::array<char, 64 * 1024> buffer;
  std::string converted;
  for (;;) {
    std::size_t got = 0;
    if (files.read(handle, buffer.data(), buffer.size(), got).failed()) {
      output.error("Error reading - " + capitalized);
      result = ShellResult::kFailed;
      // Leaves the loop instead of returning, so the handle is still closed; blocks already shown
      // stay on the screen.
      break;
    }
    if (got == 0) break;
    std::string_view bytes(buffer.data(), got);
    // The text stops at this byte even if the file goes on. Without it, end is npos and substr
    // takes the whole block. Each block can be converted alone because a code page 437 character
    // is one byte.
    const std::size_t end = bytes.find(kEndOfData);
    if (asIs) {
      output.out(bytes.substr(0, end));
    } else {
      converted.clear();
      appendTypedText(converted, bytes.substr(0, end), glyphs);
      output.out(converted);
    }
    if (end != std::string_view::npos) break;
  }
  files.close(handle);
  return result;
}

}  // namespace

void ShellOutput::clearScreen() { out(kClearTerminal); }

void appendTypedText(std::string& out, std::string_view bytes, const GlyphSet& glyphs) {
  // Start marks the first byte not yet written. For "AB", a line feed and "C", AB goes out as
  // glyphs, the line feed unchanged, and C after the loop.
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!isScreenControl(static_cast<unsigned char>(bytes[i]))) continue;
    glyphs.append(out, bytes.substr(start, i - start));
    out.push_back(bytes[i]);
    start = i + 1;
  }
  // After a closing control byte start equals the size, for which substr gives an empty view and
  // does not throw.
  glyphs.append(out, bytes.substr(start));
}

ShellResult runShellCommand(std::string_view line, FileSystem& files, ShellOutput& output) {
  std::string_view command = line;
  while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
  // With "  type A.TXT" the verb is "type" and the rest "A.TXT"; further blanks before the name
  // stay in the rest.
  const std::size_t verbEnd = command.find(' ');
  const std::string_view verb = command.substr(0, verbEnd);
  const std::string_view rest =
      verbEnd == std::string_view::npos ? std::string_view() : command.substr(verbEnd + 1);
  // Trailing blanks are allowed, but "CLS X" falls through to the unknown command message.
  const bool restBlank = rest.find_first_not_of(' ') == std::string_view::npos;

  if (verb.empty()) return ShellResult::kDone;
  if (equalIgnoringAsciiCase(verb, "CLS") && restBlank) {
    // Output that cannot be cleared, such as a redirected one, is left alone and the command still
    // counts as done.
    if (output.canClearScreen()) output.clearScreen();
    return ShellResult::kDone;
  }
  if (equalIgnoringAsciiCase(verb, "EXIT") && restBlank) return ShellResult::kExit;
  if (equalIgnoringAsciiCase(verb, "TYPE")) return typeFile(rest, files, output);
  output.error("unknown command: " + std::string(command) +
               " (this interpreter knows CLS, TYPE name and EXIT)");
  return ShellResult::kFailed;
}

}  // namespace callstats
