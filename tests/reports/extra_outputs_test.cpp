/*
 * Runs writeExtraOutputs against a fake file system, first without faults and then with one fault
 * in each open, write and close of the five files. The run without faults supplies the expected
 * bytes for the others. A failing run must report the error code and the location of the failed
 * step, keep the earlier files whole and create none of the later ones.
 */
#include "reports/extra_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"
#include "support/fake_file_system.h"
#include "support/scratch_dir.h"
#include "textio/core/locations.h"

namespace callstats {
namespace {

using testing::errorOf;
using testing::ErrorSeen;
using testing::FakeFileSystem;

const ExtraOutputNames kNames = {"BULL.ANS", "BULL.ASC", "BULL.UTF", "TALLY.JSN", "CHART.SVG"};
// Index k must mean the same file here and in kLocations, because the fault test uses it for both.
const std::vector<std::string> kOrder = {"BULL.ANS", "BULL.ASC", "BULL.UTF", "TALLY.JSN",
                                         "CHART.SVG"};
// The locations of each file's open, write and close, in the order the files are written.
const OutputLocations kLocations[] = {
    {loc::kAnsiOpen, loc::kAnsiWrite, loc::kAnsiClose},
    {loc::kAsciiOpen, loc::kAsciiWrite, loc::kAsciiClose},
    {loc::kUtf8Open, loc::kUtf8Write, loc::kUtf8Close},
    {loc::kJsonOpen, loc::kJsonWrite, loc::kJsonClose},
    {loc::kSvgOpen, loc::kSvgWrite, loc::kSvgClose},
};

// The time is a fixed text, so that two runs give the same bytes and can be compared.
TallyJsonFacts facts() {
  return {"Night Owl", {{"CALLERS.LOG", false}}, "2026-12-25T04:30:00+01:00"};
}

// The five files as a run without faults writes them.
std::map<std::string, std::string> writtenWithoutFaults() {
  FakeFileSystem fs;
  FileTable files(fs);
  writeExtraOutputs(kNames, facts(), testing::nightOwlTally(), files);
  // The map is copied before the table is destroyed, so bytes written only by its destructor would
  // be missing here.
  return fs.files;
}

TEST(ExtraOutputsTest, EachFileIsWrittenWholeInTheOrderOfTheOptions) {
  const auto written = writtenWithoutFaults();
  for (const std::string& name : kOrder) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(written.count(name));
    EXPECT_FALSE(written.at(name).empty());
  }
  // A name left empty is no file.
  FakeFileSystem fs;
  FileTable files(fs);
  writeExtraOutputs({"", "BULL.ASC", "", "", ""}, facts(), testing::nightOwlTally(), files);
  EXPECT_EQ(fs.files.size(), 1u);
  EXPECT_EQ(fs.files["BULL.ASC"], written.at("BULL.ASC"));
}

TEST(ExtraOutputsTest, EveryStepFailsAtItsOwnLocationAndTheFilesBeforeStay) {
  const auto whole = writtenWithoutFaults();
  for (std::size_t k = 0; k < kOrder.size(); ++k) {
    std::size_t before = 0;  // the bytes of the files written before file k
    // For k = 2 this adds up BULL.ANS and BULL.ASC.
    for (std::size_t i = 0; i < k; ++i) before += whole.at(kOrder[i]).size();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(kOrder[k] + " step " + std::to_string(step));
      FakeFileSystem fs;
      ErrorSeen expected;
      if (step == 0) {
        // The faults are used up in the order of the calls: k good opens, then the one that fails.
        // The close faults below work the same way.
        fs.openFaults.assign(k, OsStatus::ok());
        fs.openFaults.push_back(OsStatus::failure(errc::kPathNotFound));
        expected = {errc::kPathNotFound, kLocations[k].open};
      } else if (step == 1) {
        // Room for the earlier files and 10 bytes more makes the disk run full inside file k,
        // which must therefore be longer than 10 bytes.
        fs.diskRoom = before + 10;
        expected = {errc::kDiskFull, kLocations[k].write};
      } else {
        fs.closeFaults.assign(k, OsStatus::ok());
        fs.closeFaults.push_back(OsStatus::failure(errc::kDiskFull));
        expected = {errc::kDiskFull, kLocations[k].close};
      }
      FileTable files(fs);
      EXPECT_EQ(
          errorOf([&] { writeExtraOutputs(kNames, facts(), testing::nightOwlTally(), files); }),
          expected);
      for (std::size_t i = 0; i < k; ++i) EXPECT_EQ(fs.files[kOrder[i]], whole.at(kOrder[i]));
      // The cut file is not removed: the 10 bytes that fitted stay.
      if (step == 1) {
        EXPECT_EQ(fs.files[kOrder[k]].size(), 10u);
      }
      for (std::size_t i = k + 1; i < kOrder.size(); ++i) EXPECT_FALSE(fs.files.count(kOrder[i]));
      files.closeAll();
    }
  }
}

}  // namespace
}  // namespace callstats
