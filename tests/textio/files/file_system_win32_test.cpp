// The file layer over the real Win32 file services, in a scratch folder: the error table,
// names, the read-only attribute, sharing with the board's own programs, devices.
#include "textio/files/file_system_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "textio/core/locations.h"
#include "textio/files/file_table.h"

namespace callstats {
namespace {

namespace fsys = std::filesystem;
using testing::errorOf;
using testing::ErrorSeen;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

constexpr int16_t kFile = 1;

class WindowsFileTest : public ::testing::Test {
 protected:
  ErrorSeen openInputError(const Text& name) {
    ErrorSeen seen = errorOf([&] { files.openInput(kFile, name, loc::kLogOpen); });
    files.closeFile(kFile);
    return seen;
  }
  ErrorSeen openOutputError(const Text& name) {
    ErrorSeen seen = errorOf([&] { files.openOutput(kFile, name, loc::kSysopOpen); });
    files.closeFile(kFile);
    return seen;
  }
  std::vector<std::string> fieldsOf(const Text& name) {
    std::vector<std::string> fields;
    files.openInput(kFile, name, loc::kLogOpen);
    while (!files.atEnd(kFile, loc::kLogAtEnd)) {
      fields.push_back(files.readTextField(kFile, loc::kLogRead));
    }
    files.closeFile(kFile);
    return fields;
  }
  void writeFile(const Text& name, std::string_view text) {
    files.openOutput(kFile, name, loc::kSysopOpen);
    files.writeText(kFile, text, loc::kSysopNode1Label);
    files.closeFile(kFile);
  }
  static std::vector<std::string> namesIn(const fsys::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fsys::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir;
  WindowsFileSystem fileSystem;
  FileTable files{fileSystem};
};

// The low Win32 codes are the DOS codes: 0 to 18 the system codes, 19 to 31 the critical-error
// conditions (device faults 0 to 12), each giving the run-time error of the DOS tables.
TEST(Win32ErrorTableTest, TheLowCodesAreTheDosCodes) {
  const int16_t dosSystemCodes[] = {51, 51, 53, 76, 67, 75, 51, 51, 7, 51,
                                    51, 51, 51, 51, 7,  53, 75, 74, 53};
  const int16_t deviceFaults[] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57};
  for (uint32_t code = 0; code < std::size(dosSystemCodes); ++code) {
    // 14 is reserved in DOS and "out of memory" in Windows: 7, as Windows means it.
    EXPECT_EQ(osStatusForWin32Error(code), OsStatus::failure(dosSystemCodes[code])) << code;
  }
  for (uint32_t fault = 0; fault < std::size(deviceFaults); ++fault) {
    EXPECT_EQ(osStatusForWin32Error(19 + fault), OsStatus::failure(deviceFaults[fault]))
        << "device fault " << fault;
  }
  // Windows' own codes beyond DOS: sharing (as DOS 3's open gives it), names, anything else.
  EXPECT_EQ(osStatusForWin32Error(ERROR_SHARING_VIOLATION), OsStatus::failure(75));
  EXPECT_EQ(osStatusForWin32Error(ERROR_INVALID_NAME), OsStatus::failure(53));
  EXPECT_EQ(osStatusForWin32Error(ERROR_FILENAME_EXCED_RANGE), OsStatus::failure(76));
  EXPECT_EQ(osStatusForWin32Error(ERROR_INVALID_PARAMETER), OsStatus::failure(51));
}

TEST_F(WindowsFileTest, OpenErrorsFromTheSystem) {
  writeBytes("PLAIN.TXT", "x\r\n");
  fsys::create_directory("LOGS");
  writeBytes("READONLY.RPT", "keep\r\n");
  fsys::permissions("READONLY.RPT",
                    fsys::perms::owner_write | fsys::perms::group_write | fsys::perms::others_write,
                    fsys::perm_options::remove);  // the read-only attribute
  const ErrorSeen fileNotFound{errc::kFileNotFound, loc::kLogOpen};
  const ErrorSeen pathNotFoundIn{errc::kPathNotFound, loc::kLogOpen};
  const ErrorSeen refusedIn{errc::kAccessRefused, loc::kLogOpen};
  const ErrorSeen refusedOut{errc::kAccessRefused, loc::kSysopOpen};

  EXPECT_EQ(openInputError("MISSING.LOG"), fileNotFound);
  EXPECT_EQ(openInputError("LOGS\\MISSING.LOG"), fileNotFound);
  EXPECT_EQ(openInputError("NODIR\\CALLERS.LOG"), pathNotFoundIn);
  EXPECT_EQ(openInputError("LOGS/NODIR/CALLERS.LOG"), pathNotFoundIn);
  EXPECT_EQ(openInputError("LOGS"), refusedIn);  // a folder is no file to read
  EXPECT_EQ(openInputError("   "), fileNotFound);
  EXPECT_EQ(openInputError("\tCALLERS.LOG"), fileNotFound);  // no file can have the name

  EXPECT_EQ(openOutputError("NODIR\\SYSOP.RPT"), (ErrorSeen{errc::kPathNotFound, loc::kSysopOpen}));
  EXPECT_EQ(openOutputError("LOGS"), refusedOut);
  // Read-only: refused before it is emptied.
  EXPECT_EQ(openOutputError("READONLY.RPT"), refusedOut);
  EXPECT_EQ(readBytes("READONLY.RPT"), "keep\r\n");
  EXPECT_EQ(fieldsOf("readonly.rpt"), std::vector<std::string>{"keep"});
  fsys::permissions("READONLY.RPT", fsys::perms::owner_write, fsys::perm_options::add);
  EXPECT_EQ(openOutputError("READONLY.RPT"), ErrorSeen{});
  EXPECT_EQ(readBytes("READONLY.RPT"), "");
}

// Binary throughout: a line feed written alone stays alone, CR LF is read as one line end, and
// nothing is held back.
TEST_F(WindowsFileTest, BytesAreNeverTranslated) {
  writeBytes("SYSOP.RPT", std::string(5000, 'o'));
  files.openOutput(kFile, "sysop.rpt", loc::kSysopOpen);
  files.writeText(kFile, "a\nb\x1a", loc::kSysopNode1Label);
  files.endLine(kFile, loc::kSysopNode1Label);
  EXPECT_EQ(readBytes("SYSOP.RPT"), "a\nb\x1a\r\n");
  files.closeFile(kFile);
  writeBytes("CALLERS.LOG", "one\r\ntwo\nthree\r\n\x1ahidden\r\n");
  EXPECT_EQ(fieldsOf("CALLERS.LOG"), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(WindowsFileTest, ReadsALogLargerThanOneBlock) {
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; bytes.size() < 3 * std::size_t{kReadBlockSize}; ++i) {
    lines.push_back("Caller " + std::to_string(i) + " called at 12:34");
    bytes += lines.back() + "\r\n";
  }
  writeBytes("CALLERS.LOG", bytes);
  EXPECT_EQ(fieldsOf("callers.log"), lines);
}

TEST_F(WindowsFileTest, NamesInAnyCaseWithTrailingBlanksDropped) {
  fsys::create_directory("Logs");
  writeBytes("Logs/Callers.Log", "x\r\n");
  EXPECT_EQ(fieldsOf("logs\\callers.log  "), std::vector<std::string>{"x"});
  EXPECT_EQ(fieldsOf("LOGS  \\CALLERS.LOG"), std::vector<std::string>{"x"});
  EXPECT_EQ(fieldsOf("LOGS /CALLERS.LOG "), std::vector<std::string>{"x"});
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"BULLETIN.TXT   ", "BULLETIN.TXT"},
      {"C:\\BBS \\LOGS/CALLERS.LOG", "C:\\BBS\\LOGS\\CALLERS.LOG"},
      {" LEADING.TXT", " LEADING.TXT"},  // leading and inner blanks stay
      {"NEW BULLETIN.TXT\t", "NEW BULLETIN.TXT\t"},
      {"\\\\SERVER\\BBS\\CALLERS.LOG", "\\\\SERVER\\BBS\\CALLERS.LOG"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveWindowsName(c.name), c.path) << '"' << c.name << '"';
  }

  // A new file gets the capitalized name; an existing one of another case is replaced in place.
  fsys::create_directory("reports");
  writeFile("reports\\sysop.rpt ", "a");
  EXPECT_EQ(namesIn("reports"), std::vector<std::string>{"SYSOP.RPT"});
  writeBytes("reports/Old.Txt", "old");
  writeFile("REPORTS\\OLD.TXT", "new");
  EXPECT_EQ(namesIn("reports"), (std::vector<std::string>{"Old.Txt", "SYSOP.RPT"}));
  EXPECT_EQ(readBytes("reports/Old.Txt"), "new");
}

// The board's software may hold its log open for writing (sharing reads and writes) while the
// run reads it; a log cut while it is read still ends the run with 57.
TEST_F(WindowsFileTest, ALogHeldOpenByItsWriterIsReadAndACutIsNoticed) {
  std::string bytes;
  while (bytes.size() < 2 * std::size_t{kReadBlockSize}) bytes += "Ann Smith called at 14:05\r\n";
  writeBytes("CALLERS.LOG", bytes);
  HANDLE writer = CreateFileW(L"CALLERS.LOG", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "Ann Smith called at 14:05");
  // Cut to 100 bytes under the run.
  LARGE_INTEGER at;
  at.QuadPart = 100;
  ASSERT_TRUE(SetFilePointerEx(writer, at, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(writer));
  CloseHandle(writer);
  const ErrorSeen seen = errorOf([&] {
    while (!files.atEnd(kFile, loc::kLogAtEnd)) files.readTextField(kFile, loc::kLogRead);
  });
  files.closeFile(kFile);
  EXPECT_EQ(seen.code, errc::kDeviceIoError);
}

TEST_F(WindowsFileTest, Devices) {
  // NULL: swallows and reads as empty; no file of that name appears.
  writeFile("NULL:", "gone");
  EXPECT_EQ(fieldsOf("null:"), std::vector<std::string>{});
  // Windows' own NUL as a configured name is its null device too.
  writeFile("NUL", "gone");
  EXPECT_TRUE(fsys::is_empty("."));
  // A printer or port is Windows' device of that name, or 57 when the machine has none.
  for (const char* name : {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:"}) {
    const ErrorSeen seen = openOutputError(name);
    EXPECT_TRUE(seen == ErrorSeen{} || seen == (ErrorSeen{errc::kDeviceIoError, loc::kSysopOpen}))
        << name << ": " << seen.code;
  }
}

// A named pipe as the caller log, its writer late: Ctrl+C does not end a read of a pipe, so the
// read waits for input in slices and comes back as interrupted while the request flag is raised
// (a break noted); the input is still there for the read after it, and the writer's going ends
// the data.
TEST_F(WindowsFileTest, ReadOfAPipeComesBackWhileTheRequestFlagIsRaised) {
  const std::string name = "\\\\.\\pipe\\callstats-test-" + std::to_string(GetCurrentProcessId());
  HANDLE writerEnd = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(writerEnd, INVALID_HANDLE_VALUE);
  volatile std::sig_atomic_t flag = 1;
  fileSystem.setRequestFlag(&flag);
  FileHandle handle = 0;
  int64_t size = 0;
  ASSERT_EQ(fileSystem.openForReading(name, handle, size), OsStatus::ok());
  EXPECT_EQ(size, kUnknownSize);
  ConnectNamedPipe(writerEnd, nullptr);  // the reader is there already
  std::atomic<bool> written{false};
  std::thread writer([&] {
    Sleep(300);
    DWORD done = 0;
    WriteFile(writerEnd, "abc\r\n", 5, &done, nullptr);
    written = true;
  });
  char buffer[16];
  std::size_t got = 99;
  EXPECT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::interrupted());
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(written) << "the read waited for the writer";
  flag = 0;
  ASSERT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::ok());
  EXPECT_EQ(std::string(buffer, got), "abc\r\n");
  writer.join();
  CloseHandle(writerEnd);
  ASSERT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::ok());
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(fileSystem.close(handle), OsStatus::ok());
  fileSystem.setRequestFlag(nullptr);
}

// ---- Win32 calls that fail ----

// Real Win32 calls, except that the next calls of each kind fail with the queued codes (0 lets a
// call through).
class FailingCalls : public Win32Calls {
 public:
  std::deque<uint32_t> createErrors, readErrors, writeErrors, closeErrors, sizeErrors;
  std::deque<uint32_t> writeLimits;  // the most bytes the next writes take
  bool readsAreAborted = false;      // a read gives no bytes, as Ctrl+C ends a console read
  int closes = 0;

  Handle createFile(const wchar_t* path, uint32_t access, uint32_t share, uint32_t disposition,
                    uint32_t flags) override {
    if (failNext(createErrors)) return INVALID_HANDLE_VALUE;
    return Win32Calls::createFile(path, access, share, disposition, flags);
  }
  bool readFile(Handle file, void* buffer, uint32_t count, uint32_t& got) override {
    if (readsAreAborted) {
      readsAreAborted = false;
      got = 0;
      SetLastError(ERROR_OPERATION_ABORTED);
      return true;
    }
    if (failNext(readErrors)) return false;
    return Win32Calls::readFile(file, buffer, count, got);
  }
  bool writeFile(Handle file, const void* data, uint32_t count, uint32_t& written) override {
    if (failNext(writeErrors)) return false;
    if (!writeLimits.empty()) {
      count = std::min(count, writeLimits.front());
      writeLimits.pop_front();
    }
    return Win32Calls::writeFile(file, data, count, written);
  }
  // The handle is closed first, as Windows closes it whatever it reports.
  bool closeHandle(Handle file) override {
    ++closes;
    const bool closed = Win32Calls::closeHandle(file);
    if (failNext(closeErrors)) return false;
    return closed;
  }
  bool fileSize(Handle file, int64_t& size) override {
    if (failNext(sizeErrors)) return false;
    return Win32Calls::fileSize(file, size);
  }

 private:
  static bool failNext(std::deque<uint32_t>& errors) {
    if (errors.empty()) return false;
    const uint32_t error = errors.front();
    errors.pop_front();
    if (error == 0) return false;
    SetLastError(error);
    return true;
  }
};

class Win32CallsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FailingCalls calls;
  WindowsFileSystem fileSystem{calls};
  FileTable files{fileSystem};
};

// The codes of a disk that fails reach the run as DOS's device faults gave them, at the
// operation that met them.
TEST_F(Win32CallsTest, DiskFaultsAtEveryStepAreTheirErrors) {
  writeBytes("CALLERS.LOG", "abc\r\n");
  calls.createErrors = {ERROR_NOT_READY};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
            (ErrorSeen{errc::kDiskNotReady, loc::kLogOpen}));
  calls.createErrors = {ERROR_SHARING_VIOLATION};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
            (ErrorSeen{errc::kAccessRefused, loc::kLogOpen}));
  calls.sizeErrors = {ERROR_GEN_FAILURE};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen}));
  EXPECT_EQ(calls.closes, 1);  // the handle of the failed open is closed again
  calls.readErrors = {0, ERROR_CRC};
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);  // the first block is read at the open
  files.closeFile(kFile);
  calls.readErrors = {ERROR_CRC};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
            (ErrorSeen{errc::kDiskMediaError, loc::kLogOpen}));
  calls.createErrors = {ERROR_WRITE_PROTECT};
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen); }),
            (ErrorSeen{errc::kDiskWriteProtected, loc::kSysopOpen}));
  calls.createErrors = {ERROR_OUT_OF_PAPER};
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "LPT1:", loc::kBulletinOpen); }),
            (ErrorSeen{errc::kOutOfPaper, loc::kBulletinOpen}));
}

// A disk that takes less than it was given, or says it is full, at a write or at the close of
// a report: 61, with what was taken before kept.
TEST_F(Win32CallsTest, AFullDiskIsError61) {
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "kept", loc::kSysopNode1Label);
  calls.writeLimits = {2};
  EXPECT_EQ(errorOf([&] { files.writeText(kFile, "half", loc::kSysopNode2Label); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopNode2Label}));
  for (const uint32_t full : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}) {
    calls.writeErrors = {full};
    EXPECT_EQ(errorOf([&] { files.endLine(kFile, loc::kSysopNode1Label); }),
              (ErrorSeen{errc::kDiskFull, loc::kSysopNode1Label}))
        << full;
  }
  calls.closeErrors = {ERROR_DISK_FULL};
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopClose}));
  EXPECT_EQ(readBytes("SYSOP.RPT"), "keptha");
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);  // the number is free again
  files.closeFile(kFile);
}

// Ctrl+C ends a read of the console with no bytes: the file table asks its break check, which
// ends the run, instead of taking it for the end of the input.
TEST_F(Win32CallsTest, AReadThatCtrlCEndsIsABreak) {
  writeBytes("TYPED", "first\r\n");
  calls.readsAreAborted = true;
  files.setBreakCheck([] { throw std::runtime_error("break"); });
  EXPECT_THROW(files.openInput(kFile, "TYPED", loc::kLogOpen), std::runtime_error);
  int checks = 0;
  files.setBreakCheck([&checks] { ++checks; });  // no break pending: the read is made again
  calls.readsAreAborted = true;
  files.openInput(kFile, "TYPED", loc::kLogOpen);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "first");
}

}  // namespace
}  // namespace callstats
