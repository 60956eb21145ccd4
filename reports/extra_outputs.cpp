/*
 * Writes the optional output files one after the other, each rendered to a whole string and handed
 * to writeWholeFile. They share the one file number kRunFileNumber, so a file has to be closed
 * before the next is opened. The lines of the bulletin and of the day chart are built at most once
 * each and then turned into the forms asked for. The day chart comes last and depends on
 * facts.days.
 */
#include "reports/extra_outputs.h"

#include "reports/bulletin_forms.h"
#include "reports/day_chart.h"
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
    // A last piece without a line feed is still written: "a\r\nb" gives the writes "a\r\n" and
    // "b". Without the test for npos, adding 1 would wrap to 0 and the loop would start again from
    // the front without end.
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    files.writeText(kRunFileNumber, bytes.substr(start, end - start), at.write);
    start = end;
  }
  files.closeFile(kRunFileNumber, at.close);
}

namespace {

// The window that the SVG chart's title names: none without --days.
std::string svgWindow(const TallyJsonFacts& facts) {
  // The null test has to come first, as the others go through the pointer. An empty result makes
  // usageSvg leave the window out of its title.
  if (facts.days == nullptr || !facts.days->windowed() || !facts.days->newestDate()) return {};
  return std::to_string(facts.days->windowDays()) + " days, " +
         chartDate(*facts.days->firstDate()) + " to " + chartDate(*facts.days->newestDate());
}

void writeDayCharts(const ExtraOutputNames::DayChart& names, const TallyJsonFacts& facts,
                    FileTable& files) {
  const bool any =
      !names.chart.empty() || !names.ansi.empty() || !names.ascii.empty() || !names.utf8.empty();
  // Past this point facts.days is dereferenced without a test; writeExtraOutputs calls in here
  // when it is not null.
  if (!any) return;
  const std::vector<Text> lines = dayChartLines(facts.systemName, *facts.days);
  if (!names.chart.empty()) {
    Text bytes;
    // The chart's lines carry no line ends, so the plain form gets its CR LF here; ansiDayChart
    // adds its own.
    for (const Text& line : lines) bytes.append(line).append("\r\n");
    writeWholeFile(names.chart, bytes,
                   {loc::kDayChartOpen, loc::kDayChartWrite, loc::kDayChartClose}, files);
  }
  if (!names.ansi.empty()) {
    writeWholeFile(names.ansi, ansiDayChart(lines),
                   {loc::kDayAnsiOpen, loc::kDayAnsiWrite, loc::kDayAnsiClose}, files);
  }
  if (!names.ascii.empty()) {
    writeWholeFile(names.ascii, asciiBulletin(lines),
                   {loc::kDayAsciiOpen, loc::kDayAsciiWrite, loc::kDayAsciiClose}, files);
  }
  if (!names.utf8.empty()) {
    writeWholeFile(names.utf8, utf8Bulletin(lines),
                   {loc::kDayUtf8Open, loc::kDayUtf8Write, loc::kDayUtf8Close}, files);
  }
}

}  // namespace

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
    writeWholeFile(names.svg, usageSvg(facts.systemName, tally, svgWindow(facts)),
                   {loc::kSvgOpen, loc::kSvgWrite, loc::kSvgClose}, files);
  }
  // Without dates the names in names.dayChart are not looked at and none of those files is
  // created.
  if (facts.days != nullptr) writeDayCharts(names.dayChart, facts, files);
}

}  // namespace callstats
