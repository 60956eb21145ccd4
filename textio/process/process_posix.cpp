// Starting the command interpreter with posix_spawn: no shell, default signal handling in the
// child.
#include "textio/process/process_posix.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "textio/files/file_system_posix.h"

// Runs a program as a child process and blocks until it ends, reporting only whether it could be
// started. Argument and environment strings become pointer arrays for posix_spawn, and a start
// error is mapped to a status. The parent ignores the keyboard's signals from before the start
// until the wait is over.
extern char** environ;

namespace callstats {

namespace {

// NULL-terminated argv/envp over strings that outlive the call.
std::vector<char*> pointerList(const std::vector<std::string>& strings,
                               const std::string* first = nullptr) {
  std::vector<char*> list;
  // Room for the optional first entry and the closing NULL: a program with two arguments takes
  // four places.
  list.reserve(strings.size() + 2);
  if (first != nullptr) list.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& s : strings) list.push_back(const_cast<char*>(s.c_str()));
  list.push_back(nullptr);
  return list;
}

// While the child runs, the keyboard's signals are its business alone.
class IgnoredWhileWaiting {
 public:
  // The old dispositions are saved here so that the destructor can put them back on every way out,
  // a failed start included.
  IgnoredWhileWaiting() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~IgnoredWhileWaiting() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  IgnoredWhileWaiting(const IgnoredWhileWaiting&) = delete;
  IgnoredWhileWaiting& operator=(const IgnoredWhileWaiting&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace

OsStatus osStatusForSpawnError(int error, const std::string& program) {
  switch (error) {
    case E2BIG:
    case EAGAIN:
      return OsStatus::failure(errc::kOutOfMemory);
    case ENOEXEC:  // a file of no format the system can start
    case ETXTBSY:
      return OsStatus::failure(errc::kAccessRefused);
    default:
      return osStatusForOpenError(error, program);
  }
}

OsStatus PosixProcessLauncher::runAndWait(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment) {
  std::vector<char*> argv = pointerList(arguments, &program);
  std::vector<char*> envp = pointerList(environment);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    return OsStatus::failure(errc::kOutOfMemory);
  }
  sigset_t defaults;
  // An ignored signal stays ignored across exec, so without this set the child would inherit the
  // parent's SIG_IGN. SIGKILL and SIGSTOP are taken out because their dispositions cannot be
  // changed.
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &emptyMask);
  // Without these flags the set and the mask stored above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  IgnoredWhileWaiting ignored;
  pid_t child = 0;
  const int error =
      posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error != 0) return osStatusForSpawnError(error, program);
  int status = 0;
  // A signal handler in the parent can interrupt the wait, which is then taken up again; another
  // error ends it.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return OsStatus::ok();
}

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  // The entries are copied, so later changes to the environment do not reach the list. A null
  // environ gives an empty one.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

}  // namespace callstats
