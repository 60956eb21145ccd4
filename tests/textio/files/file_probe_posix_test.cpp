// The board check's questions to the system: each prediction of a create or a start is held
// against what the real create or start gives in the same place, so the check cannot tell a
// sysop "can be written" where the run then fails (or the other way round).
#include "textio/files/file_probe_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/emulation.h"
#include "support/scratch_dir.h"
#include "textio/files/file_system_posix.h"
#include "textio/process/process_posix.h"

namespace callstats {
namespace {

namespace fsys = std::filesystem;
using testing::ScratchDir;
using testing::writeBytes;

}  // namespace

void PrintTo(const OsStatus& status, std::ostream* out) {
  *out << "kind " << static_cast<int>(status.kind) << " error " << status.error;
}

namespace {

void makeExecutable(const fsys::path& path, std::string_view bytes) {
  writeBytes(path, bytes);
  fsys::permissions(path, fsys::perms::owner_all);
}

TEST(FileProbeTest, ACreateIsPredictedWithoutTouchingAnything) {
  ScratchDir dir;
  fsys::create_directory("reports");
  fsys::create_directory("locked");
  fsys::permissions("locked", fsys::perms::owner_read | fsys::perms::owner_exec);
  writeBytes("OLD.RPT", "kept");
  writeBytes("READONLY.RPT", "kept");
  fsys::permissions("READONLY.RPT", fsys::perms::owner_read | fsys::perms::group_read);
  writeBytes("plain", "a file where a folder is expected");
  // (Not predicted: a pseudo file system such as /proc or /sys that refuses new files of its own
  // accord; a bulletin has no business there.)
  const char* const paths[] = {
      "NEW.RPT",       "reports/NEW.RPT", "OLD.RPT", "READONLY.RPT", "reports", "missing/NEW.RPT",
      "plain/NEW.RPT", "locked/NEW.RPT",  "",
  };
  PosixFileProbe probe;
  PosixFileSystem files;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const bool existed = fsys::exists(path);
    const OsStatus predicted = probe.probeCreate(path);
    // Nothing was made or emptied by the prediction.
    EXPECT_EQ(fsys::exists(path), existed);
    EXPECT_EQ(testing::readBytes("OLD.RPT"), "kept");
    EXPECT_EQ(testing::readBytes("READONLY.RPT"), "kept");
    FileHandle handle = -1;
    const OsStatus real = files.createForWriting(path, handle);
    if (!real.failed()) files.close(handle);
    EXPECT_EQ(predicted, real);
    // The next case finds the folder as it was.
    std::error_code ignored;
    if (!existed) fsys::remove(path, ignored);
    writeBytes("OLD.RPT", "kept");
  }
}

TEST(FileProbeTest, AStartIsPredictedWithoutStartingAnything) {
  ScratchDir dir;
  makeExecutable("script.sh", "#!/bin/sh\ntouch RAN\n");
  makeExecutable("text.exe", "echo not a program\n");
  writeBytes("notexec.sh", "#!/bin/sh\ntouch RAN\n");
  fsys::create_directory("folder");
  const std::string cwd = fsys::current_path().string();
  const std::string programs[] = {
      "/bin/true",       cwd + "/script.sh",     "script.sh",
      cwd + "/text.exe", cwd + "/notexec.sh",    cwd + "/folder",
      "missing-shell",   cwd + "/missing/shell", "",
  };
  PosixFileProbe probe;
  PosixProcessLauncher launcher;
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const OsStatus predicted = probe.probeStart(program);
    EXPECT_FALSE(fsys::exists("RAN"));
    // A start that fails is only seen where posix_spawn reports it (not under emulation).
    if (predicted.failed() && testing::kSpawnFailuresUnseen) continue;
    EXPECT_EQ(predicted, launcher.runAndWait(program, {}, {}));
    fsys::remove("RAN");
  }
}

TEST(FileProbeTest, FactsAndRealPaths) {
  ScratchDir dir;
  const std::string cwd = fsys::canonical(fsys::current_path()).string();
  fsys::create_directories("dosc/BBS");
  writeBytes("dosc/BBS/CALLERS.LOG", "12345");
  fsys::create_directory_symlink("dosc", "C:");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  PosixFileProbe probe;
  EXPECT_EQ(probe.currentFolder(), cwd);
  struct Case {
    std::string path;
    PathKind kind;
    std::string real;
  };
  const Case cases[] = {
      {"C:/BBS/CALLERS.LOG", PathKind::kRegular, cwd + "/dosc/BBS/CALLERS.LOG"},
      {"C:/BBS/NEW.TXT", PathKind::kMissing, cwd + "/dosc/BBS/NEW.TXT"},
      {"C:/NOFOLDER/NEW.TXT", PathKind::kMissing, ""},
      {"C:", PathKind::kDirectory, cwd + "/dosc"},
      {"fifo", PathKind::kFifo, cwd + "/fifo"},
      {"/dev/null", PathKind::kDevice, "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(probe.factsOf(c.path).kind, c.kind);
    EXPECT_EQ(probe.realPath(c.path), c.real);
  }
  EXPECT_EQ(probe.factsOf("C:/BBS/CALLERS.LOG").size, 5);
}

/// In the current folder: two files, a folder, and links to them and to files still to be made.
void makeFilesAndLinks() {
  const fsys::path here = fsys::current_path();
  writeBytes(here / "CALLERS.LOG", "x");
  writeBytes(here / "OTHER.LOG", "x");
  fsys::create_directory(here / "logs");
  fsys::create_symlink("CALLERS.LOG", here / "soft");
  fsys::create_hard_link(here / "CALLERS.LOG", here / "hard");
  fsys::create_symlink("NEW.JSN", here / "dangling");
  fsys::create_symlink("../NEW.JSN", here / "logs" / "up");
  fsys::create_directory_symlink("logs", here / "logs-link");
}

TEST(FileProbeTest, AFileIsKnownWhicheverNameOrLinkLeadsToIt) {
  ScratchDir dir;
  PosixFileProbe probe;
  makeFilesAndLinks();
  const fsys::path here = fsys::current_path();
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"CALLERS.LOG", "CALLERS.LOG", true},
      {"CALLERS.LOG", "./CALLERS.LOG", true},
      {"CALLERS.LOG", (here / "CALLERS.LOG").string(), true},
      {"CALLERS.LOG", "soft", true},
      {"CALLERS.LOG", "hard", true},
      {"CALLERS.LOG", "logs/../CALLERS.LOG", true},
      {"CALLERS.LOG", "OTHER.LOG", false},
      {"CALLERS.LOG", "callers.log", false},  // a name of its own on Linux
      // Files still to be made: by the path each would be created at.
      {"NEW.JSN", "./NEW.JSN", true},
      {"NEW.JSN", "dangling", true},
      {"NEW.JSN", "logs/up", true},
      {"logs/A.SVG", "logs-link/A.SVG", true},
      {"NEW.JSN", "new.jsn", false},
      {"NEW.JSN", "CALLERS.LOG", false},
      // A device is nobody's file.
      {"/dev/null", "/dev/null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(probe.identityOf(c.a).sameFileAs(probe.identityOf(c.b)), c.same);
  }
}

TEST(FileProbeTest, AnIdentityTellsWhatIsThereAndMakesNothing) {
  ScratchDir dir;
  PosixFileProbe probe;
  makeFilesAndLinks();
  EXPECT_TRUE(probe.identityOf("soft").exists);
  EXPECT_FALSE(probe.identityOf("dangling").exists);
  EXPECT_TRUE(probe.identityOf("/dev/null").isDevice);
  EXPECT_FALSE(fsys::exists("NEW.JSN"));
}

TEST(FileProbeTest, ChangingTheFolder) {
  ScratchDir dir;
  const fsys::path start = fsys::current_path();
  writeBytes("plain", "x");
  fsys::create_directory("board");
  EXPECT_EQ(changeCurrentFolder("missing"), OsStatus::failure(errc::kPathNotFound));
  EXPECT_EQ(changeCurrentFolder("plain"), OsStatus::failure(errc::kPathNotFound));
  EXPECT_EQ(fsys::current_path(), start);
  EXPECT_EQ(changeCurrentFolder("board"), OsStatus::ok());
  EXPECT_EQ(fsys::current_path(), start / "board");
  fsys::current_path(start);
}

}  // namespace
}  // namespace callstats
