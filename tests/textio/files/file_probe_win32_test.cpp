// The board check's questions to Windows, in a scratch folder: what a path is, its full path,
// what a create or a start would give (with nothing created or started), and -C's change of
// folder.
#include "textio/files/file_probe_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace callstats {
namespace {

namespace fsys = std::filesystem;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

TEST(WindowsFileProbeTest, FactsAndFullPaths) {
  // Made before anything else, because the relative names below are looked up in this folder.
  ScratchDir dir;
  WindowsFileProbe probe;
  writeBytes("CALLERS.LOG", "12345");
  fsys::create_directory("LOGS");
  const std::string folder = probe.currentFolder();
  // Compared as paths; the string itself is the prefix of the full paths expected further down.
  EXPECT_EQ(fsys::path(folder), fsys::current_path());

  EXPECT_EQ(probe.factsOf("callers.log").kind, PathKind::kRegular);
  EXPECT_EQ(probe.factsOf("CALLERS.LOG").size, 5);
  EXPECT_EQ(probe.factsOf("LOGS").kind, PathKind::kDirectory);
  EXPECT_EQ(probe.factsOf("MISSING.LOG").kind, PathKind::kMissing);
  EXPECT_EQ(probe.factsOf("NUL").kind, PathKind::kDevice);

  // The LOGS\.. part is folded away. Only the parent folder has to exist for a full path, so a new
  // name in LOGS gets one, while a name in the missing NODIR gives an empty string.
  EXPECT_EQ(probe.realPath("LOGS\\..\\CALLERS.LOG"), folder + "\\CALLERS.LOG");
  EXPECT_EQ(probe.realPath("LOGS\\NEW.LOG"), folder + "\\LOGS\\NEW.LOG");  // still to be made
  EXPECT_EQ(probe.realPath("NODIR\\NEW.LOG"), "");
}

TEST(WindowsFileProbeTest, AFileIsKnownWhicheverNameLeadsToIt) {
  ScratchDir dir;
  WindowsFileProbe probe;
  writeBytes("CALLERS.LOG", "x");
  writeBytes("OTHER.LOG", "x");
  fsys::create_directory("LOGS");
  struct Case {
    std::string a, b;
    bool same;
  };
  // Files that do not exist yet are matched by the path they would have, again without regard to
  // case and with either slash. NUL is not the same file even as itself, since a device counts as
  // no file.
  const Case cases[] = {
      {"CALLERS.LOG", "callers.log", true},  // Windows names have no case
      {"CALLERS.LOG", "LOGS\\..\\CALLERS.LOG", true},
      {"CALLERS.LOG", "OTHER.LOG", false},
      {"NEW.JSN", "new.jsn", true},
      {"NEW.JSN", ".\\NEW.JSN", true},
      {"LOGS\\A.SVG", "logs/a.svg", true},
      {"NEW.JSN", "CALLERS.LOG", false},
      {"NUL", "NUL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(probe.identityOf(c.a).sameFileAs(probe.identityOf(c.b)), c.same);
  }
  // Asking for the identity of a missing file must not create it.
  EXPECT_FALSE(fsys::exists("NEW.JSN"));
}

TEST(WindowsFileProbeTest, ACreateIsPredictedWithoutTouchingAnything) {
  ScratchDir dir;
  WindowsFileProbe probe;
  writeBytes("OLD.RPT", "keep");
  writeBytes("READONLY.RPT", "keep");
  // Windows keeps one read-only attribute behind these bits, so all three write bits are taken
  // away to set it.
  fsys::permissions("READONLY.RPT",
                    fsys::perms::owner_write | fsys::perms::group_write | fsys::perms::others_write,
                    fsys::perm_options::remove);
  fsys::create_directory("LOGS");
  EXPECT_EQ(probe.probeCreate("OLD.RPT"), OsStatus::ok());
  EXPECT_EQ(probe.probeCreate("NEW.RPT"), OsStatus::ok());
  EXPECT_EQ(probe.probeCreate("READONLY.RPT"), OsStatus::failure(errc::kAccessRefused));
  // A folder already holding the name is refused as access, whereas a missing folder on the way is
  // a path not found.
  EXPECT_EQ(probe.probeCreate("LOGS"), OsStatus::failure(errc::kAccessRefused));
  EXPECT_EQ(probe.probeCreate("NODIR\\NEW.RPT"), OsStatus::failure(errc::kPathNotFound));
  // Both names were answered with ok, and a real create would have emptied the first and left the
  // second behind.
  EXPECT_EQ(readBytes("OLD.RPT"), "keep");
  EXPECT_FALSE(fsys::exists("NEW.RPT"));
}

TEST(WindowsFileProbeTest, AStartIsPredictedWithoutStartingAnything) {
  ScratchDir dir;
  WindowsFileProbe probe;
  writeBytes("PLAIN.TXT", "not a program\r\n");
  writeBytes("EMPTY.EXE", "");
  fsys::create_directory("FOLDER");
  EXPECT_EQ(probe.probeStart(CALLSTATS_SHELL_PROGRAM_FILE), OsStatus::ok());
  // The folder decides between the two errors: with the folder there, only the file is missing;
  // without it, the path is.
  EXPECT_EQ(probe.probeStart("MISSING.EXE"), OsStatus::failure(errc::kFileNotFound));
  EXPECT_EQ(probe.probeStart("NODIR\\SHELL.EXE"), OsStatus::failure(errc::kPathNotFound));
  // Being there is not enough, and neither is the .EXE ending: a text file, an empty program file
  // and a folder all give the same refusal.
  EXPECT_EQ(probe.probeStart("PLAIN.TXT"), OsStatus::failure(errc::kAccessRefused));
  EXPECT_EQ(probe.probeStart("EMPTY.EXE"), OsStatus::failure(errc::kAccessRefused));
  EXPECT_EQ(probe.probeStart("FOLDER"), OsStatus::failure(errc::kAccessRefused));
}

TEST(WindowsFileProbeTest, ChangingTheFolder) {
  ScratchDir dir;
  fsys::create_directory("BOARD");
  writeBytes("FILE.TXT", "x");
  EXPECT_EQ(changeCurrentFolder("NODIR"), OsStatus::failure(errc::kPathNotFound));
  // A file where a folder is expected gives the same error as a missing name. Both failures must
  // leave the current folder alone, or the relative name in the next call would not be found.
  EXPECT_EQ(changeCurrentFolder("FILE.TXT"), OsStatus::failure(errc::kPathNotFound));
  EXPECT_EQ(changeCurrentFolder("board"), OsStatus::ok());
  // equivalent asks whether both paths lead to the same folder, so the lower-case spelling used
  // for the change does not matter.
  EXPECT_TRUE(fsys::equivalent(fsys::current_path(), dir.path() / "BOARD"));
}

}  // namespace
}  // namespace callstats
