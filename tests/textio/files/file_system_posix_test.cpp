// The file layer over the real POSIX file services, in a scratch directory: errno mapping, name
// resolution, the read-only rule, devices, and interrupted or failing system calls.
#include "textio/files/file_system_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

class PosixFileTest : public ::testing::Test {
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
  // Every field of the file `name`, read as the log scan does.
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

  ScratchDir dir;
  PosixFileSystem fileSystem;
  FileTable files{fileSystem};
};

TEST_F(PosixFileTest, OpenErrorsFromTheSystem) {
  writeBytes("PLAIN.TXT", "x\r\n");
  fsys::create_directory("LOGS");
  writeBytes("READONLY.RPT", "keep\r\n");
  fsys::permissions("READONLY.RPT", fsys::perms::owner_read | fsys::perms::group_read |
                                        fsys::perms::others_read);  // chmod 0444
  const ErrorSeen fileNotFound{errc::kFileNotFound, loc::kLogOpen};
  const ErrorSeen pathNotFoundIn{errc::kPathNotFound, loc::kLogOpen};
  const ErrorSeen pathNotFoundOut{errc::kPathNotFound, loc::kSysopOpen};
  const ErrorSeen refusedIn{errc::kAccessRefused, loc::kLogOpen};
  const ErrorSeen refusedOut{errc::kAccessRefused, loc::kSysopOpen};

  EXPECT_EQ(openInputError("MISSING.LOG"), fileNotFound);
  EXPECT_EQ(openInputError("LOGS/MISSING.LOG"), fileNotFound);
  EXPECT_EQ(openInputError("NODIR/CALLERS.LOG"), pathNotFoundIn);
  EXPECT_EQ(openInputError("LOGS/NODIR/CALLERS.LOG"), pathNotFoundIn);
  EXPECT_EQ(openInputError("PLAIN.TXT/CALLERS.LOG"), pathNotFoundIn);  // a file on the way
  EXPECT_EQ(openInputError("LOGS"), refusedIn);  // a directory is no file to read
  EXPECT_EQ(openInputError("."), refusedIn);

  EXPECT_EQ(openOutputError("NODIR/SYSOP.RPT"), pathNotFoundOut);
  EXPECT_EQ(openOutputError("LOGS"), refusedOut);
  // Read-only for everyone: refused before it is emptied, also for root.
  EXPECT_EQ(openOutputError("READONLY.RPT"), refusedOut);
  EXPECT_EQ(readBytes("READONLY.RPT"), "keep\r\n");
  EXPECT_EQ(fieldsOf("READONLY.RPT"), std::vector<std::string>{"keep"});
  // One write bit is enough to make it writable.
  fsys::permissions("READONLY.RPT", fsys::perms::owner_write, fsys::perm_options::add);
  EXPECT_EQ(openOutputError("READONLY.RPT"), ErrorSeen{});
  EXPECT_EQ(readBytes("READONLY.RPT"), "");
}

TEST_F(PosixFileTest, FullDiskIsError61) {
  files.openOutput(kFile, "/dev/full", loc::kBulletinOpen);  // resolves to /dev/full
  EXPECT_EQ(errorOf([&] { files.writeText(kFile, "x", loc::kBulletinTitleStart); }),
            (ErrorSeen{errc::kDiskFull, loc::kBulletinTitleStart}));
  EXPECT_EQ(errorOf([&] { files.endLine(kFile, loc::kBulletinHoursWrite); }),
            (ErrorSeen{errc::kDiskFull, loc::kBulletinHoursWrite}));
}

TEST_F(PosixFileTest, OutputReplacesALongerFileAndReadsBack) {
  writeBytes("SYSOP.RPT", std::string(5000, 'o'));
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "Node 1 calls : ", loc::kSysopNode1Label);
  files.writeNumber(kFile, 3, loc::kSysopNode1Label);
  files.endLine(kFile, loc::kSysopNode1Label);
  // Nothing is held back: the bytes are in the file before it is closed.
  EXPECT_EQ(readBytes("SYSOP.RPT"), "Node 1 calls :  3 \r\n");
  files.closeFile(kFile);
  EXPECT_EQ(fieldsOf("SYSOP.RPT"), std::vector<std::string>{"Node 1 calls :  3 "});
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.closeFile(kFile);
  EXPECT_EQ(readBytes("SYSOP.RPT"), "");
}

TEST_F(PosixFileTest, ReadsALogLargerThanOneBlock) {
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; bytes.size() < 3 * std::size_t{kReadBlockSize}; ++i) {
    lines.push_back("Caller " + std::to_string(i) + " called at 12:34");
    bytes += lines.back() + "\r\n";
  }
  writeBytes("CALLERS.LOG", bytes + std::string(1, '\x1a') + "garbage\r\n");
  EXPECT_EQ(fieldsOf("CALLERS.LOG"), lines);
}

// A caller log beyond 4 GiB (sparse here) opens and reads on every processor, 32-bit ones
// included: its size and its folder's entries are asked for with 64-bit sizes and inode numbers.
TEST_F(PosixFileTest, ALogBeyondFourGibibytesOpensAndReads) {
  writeBytes("CALLERS.LOG", "Ann Smith called at 14:05\r\n\x1a");
  fsys::resize_file("CALLERS.LOG", (uintmax_t{5} << 30) + 3);
  EXPECT_EQ(fieldsOf("callers.log"), std::vector<std::string>{"Ann Smith called at 14:05"});
}

// ---- File names ----

TEST_F(PosixFileTest, CaseResolution) {
  struct Case {
    std::vector<std::string> existing;  // files made first, each holding its own name
    Text asked;
    std::string found;
  };
  const Case cases[] = {
      {{"CALLERS.LOG", "callers.log"}, "callers.log", "CALLERS.LOG"},  // capitals first
      {{"callers.log", "Callers.log"}, "callers.log", "Callers.log"},  // else first in byte order
      {{"callers.log", "cAllers.log"}, "CALLERS.LOG", "cAllers.log"},
      {{"Logs/Callers.Log"}, "logs\\callers.log", "Logs/Callers.Log"},  // directories as well
      {{"LOGS/callers.log", "logs/CALLERS.LOG"}, "Logs/Callers.log", "LOGS/callers.log"},
      {{"a b .log"}, "A B .LOG", "a b .log"},  // blanks are part of the name
  };
  for (const Case& c : cases) {
    ScratchDir inner;
    for (const std::string& path : c.existing) {
      fsys::create_directories(fsys::path(path).parent_path().empty()
                                   ? fsys::path(".")
                                   : fsys::path(path).parent_path());
      writeBytes(path, path + "\r\n");
    }
    EXPECT_EQ(fieldsOf(c.asked), std::vector<std::string>{c.found}) << c.asked;
  }
}

TEST_F(PosixFileTest, NewFilesGetCapitalNames) {
  fsys::create_directory("reports");
  writeFile("reports\\sysop.rpt", "a");
  writeFile("new bulletin.txt", "b");
  EXPECT_EQ(readBytes("reports/SYSOP.RPT"), "a");
  EXPECT_EQ(readBytes("NEW BULLETIN.TXT"), "b");
  // An existing file of another case is replaced, not joined by a second one.
  writeFile("REPORTS/Sysop.Rpt", "c");
  EXPECT_EQ(readBytes("reports/SYSOP.RPT"), "c");
  std::vector<std::string> names;
  for (const auto& entry : fsys::directory_iterator(".")) {
    names.push_back(entry.path().filename());
  }
  for (const auto& entry : fsys::directory_iterator("reports")) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NEW BULLETIN.TXT", "SYSOP.RPT", "reports"}));
}

TEST_F(PosixFileTest, TrailingBlanksOfANameAreIgnoredAsInDos) {
  // Blanks behind a configured name (or behind a folder's name in it) are no part of the Linux
  // name: the existing file is read and replaced, and no file whose name ends in blanks appears.
  fsys::create_directory("LOGS");
  writeBytes("LOGS/CALLERS.LOG", "x\r\n");
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"BULLETIN.TXT   ", "BULLETIN.TXT"},
      {"logs\\callers.log  ", "LOGS/CALLERS.LOG"},
      {"LOGS  \\CALLERS.LOG", "LOGS/CALLERS.LOG"},
      {"LOGS /CALLERS.LOG ", "LOGS/CALLERS.LOG"},
      {"/DEV/NULL ", "/dev/null"},
      {" LEADING.TXT", " LEADING.TXT"},  // leading and inner blanks stay
      {"NEW BULLETIN.TXT ", "NEW BULLETIN.TXT"},
      {"BULLETIN.TXT\t", "BULLETIN.TXT\t"},  // only blanks: a tab stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolvePosixName(c.name), c.path) << '"' << c.name << '"';
  }
  EXPECT_EQ(fieldsOf("LOGS\\CALLERS.LOG   "), std::vector<std::string>{"x"});
  writeFile("BULLETIN.TXT   ", "new");
  writeFile("bulletin.txt ", "newer");
  EXPECT_EQ(readBytes("BULLETIN.TXT"), "newer");
  EXPECT_FALSE(fsys::exists("BULLETIN.TXT   "));
  EXPECT_FALSE(fsys::exists("BULLETIN.TXT "));
  // A name of blanks only names no file in the folder.
  EXPECT_EQ(openInputError("   "), (ErrorSeen{errc::kFileNotFound, loc::kLogOpen}));
}

TEST_F(PosixFileTest, DrivePrefixesStayInTheName) {
  writeBytes("CALLERS.LOG", "x\r\n");
  EXPECT_EQ(openInputError("C:\\CALLERS.LOG"), (ErrorSeen{errc::kPathNotFound, loc::kLogOpen}));
  EXPECT_EQ(openInputError("C:CALLERS.LOG"), (ErrorSeen{errc::kFileNotFound, loc::kLogOpen}));
  EXPECT_EQ(resolvePosixName("C:\\BBS\\CALLERS.LOG"), "C:/BBS/CALLERS.LOG");
  EXPECT_EQ(resolvePosixName("/DEV/NULL"), "/dev/null");
  // A symbolic link named C: (or c:) in the current folder stands for the drive's folder.
  fsys::create_directories("dosc/BBS");
  writeBytes("dosc/BBS/CALLERS.LOG", "on the drive\r\n");
  fsys::create_directory_symlink("dosc", "c:");
  EXPECT_EQ(fieldsOf("C:\\BBS\\CALLERS.LOG"), std::vector<std::string>{"on the drive"});
  EXPECT_EQ(resolvePosixName("C:\\BBS\\CALLERS.LOG"), "c:/BBS/CALLERS.LOG");
}

// ---- Devices ----

TEST_F(PosixFileTest, Devices) {
  // The printers and serial ports are not there.
  for (const char* name : {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:"}) {
    EXPECT_EQ(openOutputError(name), (ErrorSeen{errc::kDeviceIoError, loc::kSysopOpen})) << name;
    EXPECT_EQ(openInputError(name), (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen})) << name;
  }
  // NULL: swallows and reads as empty; no file of that name appears.
  writeFile("NULL:", "gone");
  EXPECT_EQ(fieldsOf("null:"), std::vector<std::string>{});
  EXPECT_TRUE(fsys::is_empty("."));
}

TEST_F(PosixFileTest, KeyboardIsStandardInput) {
  writeBytes("TYPED", "first\r\nsecond,third\r\n");
  const int savedStdin = ::dup(STDIN_FILENO);
  ASSERT_GE(savedStdin, 0);
  const int typed = ::open("TYPED", O_RDONLY);
  ASSERT_GE(typed, 0);
  ::dup2(typed, STDIN_FILENO);
  ::close(typed);
  const std::vector<std::string> fields = fieldsOf("KYBD:");
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
  EXPECT_EQ(fields, (std::vector<std::string>{"first", "second", "third"}));
}

// ---- Input that waits: a FIFO ----

// A board that opens the FIFO for writing only after a while, writes a line and closes it.
class LateWriter {
 public:
  explicit LateWriter(const fsys::path& fifo)
      : thread_([this, fifo] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          const int fd = ::open(fifo.c_str(), O_WRONLY);
          opened = true;
          (void)!::write(fd, "abc\r\n", 5);
          ::close(fd);
        }) {}
  ~LateWriter() { thread_.join(); }
  LateWriter(const LateWriter&) = delete;
  LateWriter& operator=(const LateWriter&) = delete;

  std::atomic<bool> opened{false};

 private:
  std::thread thread_;
};

// The open of a FIFO does not wait for its writer. A read waits for input, except while the
// request flag is raised (a break key noted just before the read): then it comes back at once
// as interrupted, and the input is still there for the read after it.
TEST_F(PosixFileTest, ReadOfAFifoComesBackAtOnceWhileTheRequestFlagIsRaised) {
  ASSERT_EQ(::mkfifo("CALLERS.LOG", 0600), 0);
  volatile std::sig_atomic_t flag = 1;
  fileSystem.setRequestFlag(&flag);
  FileHandle handle = -1;
  int64_t size = 0;
  LateWriter writer(dir.path() / "CALLERS.LOG");
  ASSERT_EQ(fileSystem.openForReading("CALLERS.LOG", handle, size), OsStatus::ok());
  EXPECT_FALSE(writer.opened) << "the open waited for the writer";
  EXPECT_EQ(size, kUnknownSize);
  char buffer[16];
  std::size_t got = 99;
  EXPECT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::interrupted());
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(writer.opened) << "the read waited for the writer";
  flag = 0;
  ASSERT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::ok());
  EXPECT_EQ(std::string(buffer, got), "abc\r\n");
  ASSERT_EQ(fileSystem.read(handle, buffer, sizeof buffer, got), OsStatus::ok());
  EXPECT_EQ(got, 0u);  // the writer has gone
  EXPECT_EQ(fileSystem.close(handle), OsStatus::ok());
  fileSystem.setRequestFlag(nullptr);
}

// Through the file table as the scan reads: a break noted before the log's first read ends the
// run there through the break check, without waiting for the board.
TEST_F(PosixFileTest, BreakNotedBeforeAFifoIsReadEndsTheRunThere) {
  ASSERT_EQ(::mkfifo("CALLERS.LOG", 0600), 0);
  volatile std::sig_atomic_t flag = 1;
  fileSystem.setRequestFlag(&flag);
  files.setBreakCheck([] { throw std::runtime_error("break"); });
  LateWriter writer(dir.path() / "CALLERS.LOG");
  EXPECT_THROW(files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen), std::runtime_error);
  EXPECT_FALSE(writer.opened) << "the run waited for the board";
  fileSystem.setRequestFlag(nullptr);
  // The log is not left open: the board's write finds a reader only when it is opened again.
  files.setBreakCheck({});
  EXPECT_EQ(fieldsOf("CALLERS.LOG"), (std::vector<std::string>{"abc"}));
}

// ---- System calls that are interrupted or fail ----

// Real system calls, except that the next calls of each kind give the queued errno values.
class FailingCalls : public PosixCalls {
 public:
  std::deque<int> openErrors, readErrors, writeErrors, closeErrors;
  std::deque<int> statErrors, fstatErrors, fcntlErrors, opendirErrors;
  std::deque<ssize_t> writeLimits;  // the most bytes the next writes take
  int opens = 0, reads = 0, writes = 0, closes = 0;
  bool descriptorsAreFifos = false;  // fstat tells of a FIFO instead of what is there
  bool filesAreReadOnly = false;     // stat tells of no write permission bit

  int stat(const char* path, struct stat* status) override {
    if (failNext(statErrors)) return -1;
    const int result = PosixCalls::stat(path, status);
    if (filesAreReadOnly) status->st_mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    return result;
  }
  int fstat(int fd, struct stat* status) override {
    if (failNext(fstatErrors)) return -1;
    const int result = PosixCalls::fstat(fd, status);
    if (descriptorsAreFifos) status->st_mode = S_IFIFO | 0600;
    return result;
  }
  int fcntl(int fd, int command, int argument) override {
    if (failNext(fcntlErrors)) return -1;
    return PosixCalls::fcntl(fd, command, argument);
  }
  DIR* opendir(const char* path) override {
    if (failNext(opendirErrors)) return nullptr;
    return PosixCalls::opendir(path);
  }

  int open(const char* path, int flags, mode_t mode) override {
    ++opens;
    if (failNext(openErrors)) return -1;
    return PosixCalls::open(path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, std::size_t count) override {
    ++reads;
    if (failNext(readErrors)) return -1;
    return PosixCalls::read(fd, buffer, count);
  }
  ssize_t write(int fd, const void* data, std::size_t count) override {
    ++writes;
    if (failNext(writeErrors)) return -1;
    if (!writeLimits.empty()) {
      count = std::min(count, static_cast<std::size_t>(writeLimits.front()));
      writeLimits.pop_front();
    }
    return PosixCalls::write(fd, data, count);
  }
  // The descriptor is released first, as Linux does when close reports an error.
  int close(int fd) override {
    ++closes;
    const int result = PosixCalls::close(fd);
    if (failNext(closeErrors)) return -1;
    return result;
  }

 private:
  // An errno value of 0 in the queue lets that call through.
  static bool failNext(std::deque<int>& errors) {
    if (errors.empty()) return false;
    const int error = errors.front();
    errors.pop_front();
    if (error == 0) return false;
    errno = error;
    return true;
  }
};

class PosixCallsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FailingCalls calls;
  PosixFileSystem fileSystem{calls};
  FileTable files{fileSystem};
};

TEST_F(PosixCallsTest, InterruptedCallsAreRepeated) {
  writeBytes("CALLERS.LOG", "abc\r\n");
  calls.openErrors = {EINTR, EINTR};
  calls.readErrors = {EINTR};
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_EQ(calls.opens, 3);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  files.closeFile(kFile);

  calls.openErrors = {EINTR};
  calls.writeErrors = {EINTR, EINTR, EINTR};
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "report", loc::kSysopNode1Label);
  files.closeFile(kFile);
  EXPECT_EQ(calls.writes, 4);
  EXPECT_EQ(readBytes("SYSOP.RPT"), "report");
}

// An open that waits (a FIFO without a writer) and comes back at a signal asks the break check
// each time, then is made again; a check that ends the run ends it there, with nothing left open.
TEST_F(PosixCallsTest, InterruptedOpenAsksTheBreakCheckBeforeItIsMadeAgain) {
  writeBytes("CALLERS.LOG", "abc\r\n");
  int checks = 0;
  files.setBreakCheck([&checks] {
    if (++checks == 3) throw std::runtime_error("break");
  });
  calls.openErrors = {EINTR, EINTR};
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(calls.opens, 3);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
  files.closeFile(kFile);

  calls.openErrors = {EINTR};
  EXPECT_THROW(files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen), std::runtime_error);
  EXPECT_EQ(checks, 3);
  EXPECT_FALSE(std::filesystem::exists("SYSOP.RPT"));
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);  // the file number is free again
  files.closeFile(kFile);
}

// An interrupted read of what waits for input (fstat: no regular file) is the break key's: the
// file table asks its break check, or the data ends there. A disk file's, or one whose fstat
// fails, is made again.
TEST_F(PosixCallsTest, InterruptedReadIsABreakOnlyWhereInputWaits) {
  writeBytes("CALLERS.LOG", "abc\r\n");
  calls.descriptorsAreFifos = true;  // also at the open: a FIFO has no size
  calls.readErrors = {EINTR};
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_TRUE(files.atEnd(kFile, loc::kLogAtEnd));
  files.closeFile(kFile);

  int checks = 0;
  files.setBreakCheck([&checks] { ++checks; });
  calls.readErrors = {EINTR};
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
  files.closeFile(kFile);

  calls.readErrors = {EINTR};
  calls.fstatErrors = {0, EBADF};  // the open's fstat works, the interrupted read's fails
  const int reads = calls.reads;
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  EXPECT_EQ(calls.reads - reads, 2);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
}

// The other calls of the opens fail through the same table: fstat at the open (the descriptor is
// closed again), the duplicate of standard input for the keyboard; a listing that cannot be read
// leaves a name's spelling as it is; the read-only test asks stat.
TEST_F(PosixCallsTest, FailuresOfTheOtherCallsOfAnOpen) {
  writeBytes("callers.log", "abc\r\n");
  calls.fstatErrors = {EIO};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "callers.log", loc::kLogOpen); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen}));
  EXPECT_EQ(calls.closes, 1);
  calls.fcntlErrors = {EMFILE};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "KYBD:", loc::kLogOpen); }),
            (ErrorSeen{errc::kTooManyFiles, loc::kLogOpen}));
  calls.opendirErrors = {EACCES};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "callers.log", loc::kLogOpen); }),
            (ErrorSeen{errc::kFileNotFound, loc::kLogOpen}));
  files.openInput(kFile, "callers.log", loc::kLogOpen);  // the listing found it
  EXPECT_EQ(files.readTextField(kFile, loc::kLogRead), "abc");
  files.closeFile(kFile);
  calls.filesAreReadOnly = true;
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "callers.log", loc::kSysopOpen); }),
            (ErrorSeen{errc::kAccessRefused, loc::kSysopOpen}));
  EXPECT_EQ(readBytes("callers.log"), "abc\r\n");
}

TEST_F(PosixCallsTest, WriteErrorsOfAFullDiskAreError61) {
  for (int error : {ENOSPC, EDQUOT, EFBIG}) {
    files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
    files.writeText(kFile, "kept", loc::kSysopNode1Label);
    calls.writeErrors = {error};
    EXPECT_EQ(errorOf([&] { files.writeText(kFile, "lost", loc::kSysopFirstSlotLabel); }),
              (ErrorSeen{errc::kDiskFull, loc::kSysopFirstSlotLabel}))
        << error;
    files.closeFile(kFile);
    EXPECT_EQ(readBytes("SYSOP.RPT"), "kept");
  }
}

TEST_F(PosixCallsTest, WriteTakenInPartIsError61WithThePartKept) {
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  files.writeText(kFile, "kept ", loc::kSysopNode1Label);
  calls.writeLimits = {3};
  EXPECT_EQ(errorOf([&] { files.writeText(kFile, "partly", loc::kSysopFirstSlotLabel); }),
            (ErrorSeen{errc::kDiskFull, loc::kSysopFirstSlotLabel}));
  EXPECT_EQ(calls.writes, 2);  // the rest is not offered again
  files.closeFile(kFile);
  EXPECT_EQ(readBytes("SYSOP.RPT"), "kept par");
}

TEST_F(PosixCallsTest, InputOutputErrorIsADeviceFault) {
  writeBytes("CALLERS.LOG", "abc\r\n");
  calls.readErrors = {EIO};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kLogOpen}));
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  calls.writeErrors = {EIO};
  EXPECT_EQ(errorOf([&] { files.endLine(kFile, loc::kSysopSpeedLabel); }),
            (ErrorSeen{errc::kDeviceIoError, loc::kSysopSpeedLabel}));
}

// A close can report a deferred write that failed: as a failed write for an output file; an
// input file's close changes nothing.
TEST_F(PosixCallsTest, CloseErrnoMapping) {
  struct Case {
    int error;
    int16_t code;
  };
  const Case cases[] = {
      {ENOSPC, errc::kDiskFull},     {EDQUOT, errc::kDiskFull},
      {EFBIG, errc::kDiskFull},      {EIO, errc::kDeviceIoError},
      {EBADF, errc::kInternalError}, {EROFS, errc::kDiskWriteProtected},
  };
  for (const Case& c : cases) {
    files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
    files.writeText(kFile, "kept", loc::kSysopNode1Label);
    calls.closeErrors = {c.error};
    EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }),
              (ErrorSeen{c.code, loc::kSysopClose}))
        << c.error;
    EXPECT_EQ(readBytes("SYSOP.RPT"), "kept");
  }
  calls.closeErrors = {EINTR};
  files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen);
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }), ErrorSeen{});

  writeBytes("CALLERS.LOG", "abc\r\n");
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);
  calls.closeErrors = {EIO};
  EXPECT_EQ(errorOf([&] { files.closeFile(kFile, loc::kSysopClose); }), ErrorSeen{});
  files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen);  // the number was closed all the same
  files.closeFile(kFile);
}

TEST_F(PosixCallsTest, OpenErrnoMapping) {
  struct Case {
    int error;
    int16_t code;
  };
  const Case cases[] = {
      {ENOTDIR, errc::kPathNotFound},     {ENAMETOOLONG, errc::kPathNotFound},
      {ELOOP, errc::kPathNotFound},       {EACCES, errc::kAccessRefused},
      {EPERM, errc::kAccessRefused},      {EISDIR, errc::kAccessRefused},
      {EROFS, errc::kDiskWriteProtected}, {EMFILE, errc::kTooManyFiles},
      {ENFILE, errc::kTooManyFiles},      {ENOMEM, errc::kOutOfMemory},
      {EXDEV, errc::kNotSameDisk},        {EIO, errc::kDeviceIoError},
      {EINVAL, errc::kInternalError},     {EBUSY, errc::kInternalError},
  };
  writeBytes("CALLERS.LOG", "abc\r\n");
  for (const Case& c : cases) {
    calls.openErrors = {c.error, c.error};
    EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }),
              (ErrorSeen{c.code, loc::kLogOpen}))
        << c.error;
    EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "SYSOP.RPT", loc::kSysopOpen); }),
              (ErrorSeen{c.code, loc::kSysopOpen}))
        << c.error;
  }
  // ENOENT: the parent directory tells a missing file from a missing directory.
  calls.openErrors = {ENOENT, ENOENT};
  EXPECT_EQ(errorOf([&] { files.openInput(kFile, "CALLERS.LOG", loc::kLogOpen); }).code,
            errc::kFileNotFound);
  EXPECT_EQ(errorOf([&] { files.openOutput(kFile, "NODIR/SYSOP.RPT", loc::kSysopOpen); }).code,
            errc::kPathNotFound);
}

}  // namespace
}  // namespace callstats
