#include "reports/extra_outputs.h"

#include "reports/bulletin_forms.h"
#include "reports/usage_bulletin.h"
#include "reports/usage_svg.h"
#include "textio/core/locations.h"

namespace callstats {

void writeWholeFile(const Text& name, std::string_view bytes, const OutputLocations& at,
                    FileTable& files) {
  files.openOutput(kRunFileNumber, name, at.open, FileNaming::kHost);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    files.writeText(kRunFileNumber, bytes.substr(start, end - start), at.write);
    start = end;
  }
  files.closeFile(kRunFileNumber, at.close);
}

void writeExtraOutputs(const ExtraOutputNames& names, const TallyJsonFacts& facts,
                       const CallTally& tally, FileTable& files) {
  const bool bulletinForm = !names.ansi.empty() || !names.ascii.empty() || !names.utf8.empty();
  const std::vector<Text> lines =
      bulletinForm ? usageBulletinLines(facts.systemName, tally) : std::vector<Text>{};
  if (!names.ansi.empty()) {
    writeWholeFile(names.ansi, ansiBulletin(lines, facts.systemName.size()),
                   {loc::kAnsiOpen, loc::kAnsiWrite, loc::kAnsiClose}, files);
  }
  if (!names.ascii.empty()) {
    writeWholeFile(names.ascii, asciiBulletin(lines),
                   {loc::kAsciiOpen, loc::kAsciiWrite, loc::kAsciiClose}, files);
  }
  if (!names.utf8.empty()) {
    writeWholeFile(names.utf8, utf8Bulletin(lines),
                   {loc::kUtf8Open, loc::kUtf8Write, loc::kUtf8Close}, files);
  }
  if (!names.json.empty()) {
    writeWholeFile(names.json, tallyJson(facts, tally),
                   {loc::kJsonOpen, loc::kJsonWrite, loc::kJsonClose}, files);
  }
  if (!names.svg.empty()) {
    writeWholeFile(names.svg, usageSvg(facts.systemName, tally),
                   {loc::kSvgOpen, loc::kSvgWrite, loc::kSvgClose}, files);
  }
}

}  // namespace callstats
