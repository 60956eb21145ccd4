// A whole run in process over fakes of the file system, the screen and the command launcher,
// with a configuration and a caller log from the input and, at times, one failing request. On
// success SYSOP.RPT has 31 and the bulletin 23 CR LF lines and the commands are CLS, then TYPE
// and the bulletin's path; after an error the screen ends with "Error N  at pgm-ctr: L ", N the
// exit status and L a documented location. Every file is closed in the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "run/program.h"
#include "support/fake_file_system.h"
#include "textio/core/locations.h"
#include "textio/core/number_text.h"
#include "textio/files/file_table.h"

namespace callstats {
namespace {

using fuzz::require;

// Every location number of textio/core/locations.h: a report must name one of them.
constexpr Location kDocumentedLocations[] = {
    loc::kConfigOpen,
    loc::kConfigSystemName,
    loc::kConfigCallerLog,
    loc::kConfigNodeCount,
    loc::kConfigBulletin,
    loc::kConfigNodeCountRound,
    loc::kCreateNodeTable,
    loc::kHomeCursor,
    loc::kRunClear,
    loc::kRunType,
    loc::kTypeCommandText,
    loc::kLogOpen,
    loc::kLogRead,
    loc::kLogAtEnd,
    loc::kLogMarkerPosition,
    loc::kProgressCursor,
    loc::kCallsSeen,
    loc::kEntryHour,
    loc::kEntryMinute,
    loc::kEntryNode,
    loc::kEntryBaud,
    loc::kEntryHourPlace,
    loc::kEntryHourText,
    loc::kEntryMinutePlace,
    loc::kEntryMinuteText,
    loc::kEntryNodePlace,
    loc::kEntryNodeText,
    loc::kEntryBaudPlace,
    loc::kEntryBaudText,
    loc::kSlotIndex,
    loc::kSlotCount,
    loc::kNodeCount,
    loc::kBaudCount,
    loc::kSlotSecondHalf,
    loc::kSysopOpen,
    loc::kSysopNode1Label,
    loc::kSysopNode1Count,
    loc::kSysopNode2Label,
    loc::kSysopNode2Count,
    loc::kSysopNodesEnd,
    loc::kSysopSpeedLabel,
    loc::kSysopSpeedCount,
    loc::kSysopSpeedEnd,
    loc::kSysopFirstSlotLabel,
    loc::kSysopFirstSlotCount,
    loc::kSysopSlotGap,
    loc::kSysopSecondSlotLabel,
    loc::kSysopSecondSlotCount,
    loc::kSysopSlotEnd,
    loc::kSysopClose,
    loc::kBulletinTotal,
    loc::kBulletinLabel,
    loc::kBulletinOpen,
    loc::kBulletinFirstLine,
    loc::kBulletinFirstLineEnd,
    loc::kBulletinTitleStart,
    loc::kBulletinTitleName,
    loc::kBulletinTitleMiddle,
    loc::kBulletinTitleTotal,
    loc::kBulletinTitleCalls,
    loc::kBulletinTitleEnd,
    loc::kBulletinTopLeft,
    loc::kBulletinTopEdge,
    loc::kBulletinTopRight,
    loc::kBulletinTopJoin,
    loc::kBulletinTopWrite,
    loc::kBulletinTopEnd,
    loc::kBulletinEvenMark,
    loc::kBulletinOddMark,
    loc::kBulletinSide,
    loc::kBulletinRowJoin,
    loc::kBulletinRowWrite,
    loc::kBulletinRowEnd,
    loc::kBulletinBottomLeft,
    loc::kBulletinBottomEdgeLeft,
    loc::kBulletinBottomEdgeRight,
    loc::kBulletinBottomRight,
    loc::kBulletinBottomJoin,
    loc::kBulletinBottomWrite,
    loc::kBulletinBottomEnd,
    loc::kBulletinHoursWrite,
    loc::kBulletinHoursEnd,
    loc::kBulletinGapWrite,
    loc::kBulletinGapEnd,
    loc::kBulletinSpeedZone,
    loc::kBulletinSpeedLabel,
    loc::kBulletinSpeedCount,
    loc::kBulletinSpeedEnd,
    loc::kBulletinClose,
};

// Keeps the final screen.
class FinalScreen : public ScreenBackend {
 public:
  std::vector<std::string> rows;
  CursorPosition cursor;
  void finish(const Console& console) override {
    for (int16_t row = 1; row <= kScreenRows; ++row) rows.emplace_back(console.rowText(row));
    cursor = console.cursor();
  }
};

class RecordingLauncher : public ProcessLauncher {
 public:
  std::vector<std::vector<std::string>> calls;
  std::deque<OsStatus> results;
  OsStatus runAndWait(const std::string&, const std::vector<std::string>& arguments,
                      const std::vector<std::string>&) override {
    calls.push_back(arguments);
    if (results.empty()) return OsStatus::ok();
    const OsStatus status = results.front();
    results.pop_front();
    return status;
  }
};

std::size_t crLfLines(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

bool endsWithCrLf(const std::string& bytes) {
  return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
}

// One failing request from the input: which kind, after how many good ones, and its status.
void injectFault(fuzz::FuzzInput& input, testing::FakeFileSystem& fs, RecordingLauncher& launcher) {
  const uint8_t what = input.take();
  const std::size_t after = input.take() % 48;
  const uint8_t code = input.take();
  // The errors the file services and the launcher give (file_system_posix.cpp, process_posix.cpp).
  static constexpr int16_t kFailures[] = {
      errc::kFileNotFound, errc::kPathNotFound, errc::kAccessRefused, errc::kTooManyFiles,
      errc::kOutOfMemory,  errc::kNotSameDisk,  errc::kDeviceIoError, errc::kDiskWriteProtected,
      errc::kDiskFull,     errc::kInternalError};
  const OsStatus fault = OsStatus::failure(kFailures[code % std::size(kFailures)]);
  auto queue = [&](std::deque<OsStatus>& faults) {
    faults.assign(after, OsStatus::ok());
    faults.push_back(fault);
  };
  switch (what % 8) {
    case 1:
      queue(fs.openFaults);
      break;
    case 2:
      queue(fs.readFaults);
      break;
    case 3:
      queue(fs.writeFaults);
      break;
    case 4:
      queue(fs.closeFaults);
      break;
    case 5:
      launcher.results.assign(after % 2, OsStatus::ok());
      launcher.results.push_back(fault);
      break;
    case 6:
      fs.diskRoom = static_cast<std::size_t>(code) * 8;
      break;
    default:
      break;  // no fault
  }
}

}  // namespace
}  // namespace callstats

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace callstats;
  fuzz::FuzzInput input(data, size);
  testing::FakeFileSystem fs;
  RecordingLauncher launcher;
  fs.readChunk = fuzz::readChunkFrom(input.take());
  injectFault(input, fs, launcher);
  const std::size_t configLength = input.take();
  const std::string config(input.take(configLength));
  const std::string log(input.rest());
  fs.files["CALLPLOT.CFG"] = config;

  // The paths the configuration names, read as the program reads them (a file table of its own).
  std::string systemName, logPath, bulletinPath;
  {
    testing::FakeFileSystem peek;
    peek.files["CALLPLOT.CFG"] = config;
    FileTable files(peek);
    try {
      files.openInput(1, "CALLPLOT.CFG", loc::kConfigOpen);
      systemName = files.readTextField(1, loc::kConfigSystemName);
      logPath = files.readTextField(1, loc::kConfigCallerLog);
      files.readNumericField(1, loc::kConfigNodeCount);
      bulletinPath = files.readTextField(1, loc::kConfigBulletin);
    } catch (const RunTimeError&) {
    }
  }
  // The log is there under the name the program asks for, unless that is the configuration.
  const std::string logName = capitalizedFileName(logPath);
  if (!logName.empty() && logName != "CALLPLOT.CFG") fs.files[logName] = log;

  RunMemory memory;
  FinalScreen screen;
  ProgramServices services{fs, memory, screen, 80, {1, 1}, {}, launcher, {"COMSPEC=/bin/sh"}};
  const int status = runProgram(services);

  require(fs.openHandles() == 0, "every file is closed at the end");
  require(screen.rows.size() == kScreenRows, "the screen is given back once");
  if (status == kExitNormal) {
    const std::string bulletinName = capitalizedFileName(bulletinPath);
    require(launcher.calls.size() == 2, "two commands");
    require(launcher.calls[0] == std::vector<std::string>{"/C", "CLS"}, "CLS first");
    // A command text is cut to 255 characters.
    const std::string type = ("TYPE " + bulletinPath).substr(0, 255);
    require(launcher.calls[1] == std::vector<std::string>{"/C", type},
            "then TYPE and the bulletin's path");
    if (bulletinName != "SYSOP.RPT") {
      const std::string& report = fs.files["SYSOP.RPT"];
      require(crLfLines(report) == 31 && endsWithCrLf(report), "SYSOP.RPT has 31 lines");
    }
    if (deviceForName(bulletinName) == Device::kNone) {
      // A quoted board name may hold CR LF itself; the title writes it as it stands.
      const std::string& bulletin = fs.files[bulletinName];
      require(crLfLines(bulletin) == 23 + crLfLines(systemName) && endsWithCrLf(bulletin),
              "the bulletin has 23 lines");
    }
    return 0;
  }

  require(status > 0 && status <= 32767, "an error's status is its code");
  const std::string& row = screen.rows.at(static_cast<std::size_t>(screen.cursor.row - 1));
  const std::string start =
      "Error" + printedNumberText(static_cast<int16_t>(status)) + " at pgm-ctr: ";
  require(row.compare(0, start.size(), start) == 0, "the message names the exit status");
  const std::size_t numberEnd = row.find(' ', start.size());
  require(numberEnd != std::string::npos && numberEnd > start.size(), "a location follows");
  const std::string number = row.substr(start.size(), numberEnd - start.size());
  require(number.find_first_not_of("0123456789") == std::string::npos, "the location is a number");
  const auto location = static_cast<Location>(std::stoul(number));
  require(std::find(std::begin(kDocumentedLocations), std::end(kDocumentedLocations), location) !=
              std::end(kDocumentedLocations),
          "the location is a documented one");
  require(screen.cursor.column == static_cast<int16_t>(numberEnd + 2),
          "the cursor stands behind the message");
  return 0;
}
