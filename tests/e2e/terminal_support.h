// Running the built programs from end-to-end tests: plain runs with captured output, and tmux.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace callstats::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Runs `argv` (argv[0] is the program's path) with `input` on standard input, in the current
/// directory, and collects its output. `stdoutFd` >= 0 takes the place of the captured output.
inline ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& input = "",
                             int stdoutFd = -1, const std::vector<std::string>& environment = {}) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(getpid()) + "-" + std::to_string(std::rand());
  const std::filesystem::path inPath = dir / ("in-" + tag);
  const std::filesystem::path outPath = dir / ("out-" + tag);
  const std::filesystem::path errPath = dir / ("err-" + tag);
  {
    std::ofstream in(inPath, std::ios::binary);
    in << input;
  }
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = stdoutFd >= 0 ? stdoutFd : open(outPath.c_str(), O_WRONLY | O_CREAT, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (environment.empty()) {
      execv(args[0], args.data());
    } else {
      std::vector<char*> env;
      for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
      env.push_back(nullptr);
      execve(args[0], args.data(), env.data());
    }
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = fileText(outPath);
  run.err = fileText(errPath);
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

/// Runs `argv` with a pty as standard output and standard error (in raw mode, so the bytes arrive
/// as written), standard input from /dev/null and exactly `environment`; `out` is what reached
/// the terminal. The pty is read while the program runs, so no output size can block it.
inline ProgramRun runOnPty(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
  ProgramRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return run;
  }
  struct termios modes {};
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);
  tcsetattr(slave, TCSANOW, &modes);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  close(slave);
  bool exited = false;
  int status = 0;
  constexpr int kIdleLimit = 500;  // polls of 20 ms
  int idle = 0;
  while (idle < kIdleLimit) {
    struct pollfd p {
      master, POLLIN, 0
    };
    if (poll(&p, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the program has closed the terminal
      run.out.append(buffer, static_cast<std::size_t>(n));
      idle = 0;
      continue;
    }
    if (exited) break;  // exited and nothing more to read
    exited = child > 0 && waitpid(child, &status, WNOHANG) == child;
    if (!exited) ++idle;
  }
  if (!exited && child > 0) {
    if (idle >= kIdleLimit) kill(child, SIGKILL);  // silent for 10 s: it fails on its status
    exited = waitpid(child, &status, 0) == child;
  }
  if (exited && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  close(master);
  return run;
}

/// Quotes `text` for /bin/sh.
inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

/// The output of a shell command line (the test's own tooling: tmux).
inline std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

/// An installed Latin-1 locale (as `locale -a` names it), if there is one.
inline std::optional<std::string> installedLatin1Locale() {
  const std::string list = commandOutput("locale -a 2>/dev/null");
  std::size_t start = 0;
  for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string name = list.substr(start, end - start);
    std::string folded;
    for (const char c : name) {
      if (c != '-' && c != '_') folded.push_back(static_cast<char>(std::tolower(c)));
    }
    if (folded.size() >= 8 && folded.compare(folded.size() - 8, 8, "iso88591") == 0) return name;
  }
  return std::nullopt;
}

inline bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

/// Runs a shell command line of the test's own tooling whose status tells nothing the test
/// needs (what it did is looked at otherwise).
inline void runTooling(const std::string& command) {
  if (std::system(command.c_str()) != 0) return;
}

/// A tmux server of its own (its own socket) with one window, 80x25 unless said otherwise. The
/// server and the pane run in a UTF-8 locale, whatever the test's own environment is.
class TmuxSession {
 public:
  /// Starts `shellCommand` in a pane of `columns` x `rows`, in `directory`.
  TmuxSession(const std::string& name, const std::string& shellCommand,
              const std::filesystem::path& directory, int columns = 80, int rows = 25)
      : socket_("callstats-" + name + "-" + std::to_string(getpid())),
        config_(directory / "tmux.conf"),
        rows_(rows) {
    std::ofstream(config_) << "set -g status off\n";
    runTooling(tmux() + " -f " + shellQuoted(config_.string()) + " new-session -d -x " +
               std::to_string(columns) + " -y " + std::to_string(rows) + " -e LC_ALL=C.UTF-8 -c " +
               shellQuoted(directory.string()) + " " + shellQuoted(shellCommand));
  }

  /// Makes the window `columns` x `rows`, as a user dragging its border does.
  void resize(int columns, int rows) {
    runTooling(tmux() + " resize-window -t 0 -x " + std::to_string(columns) + " -y " +
               std::to_string(rows));
    rows_ = rows;
  }
  ~TmuxSession() {
    // The server leaves its socket file behind: it goes too.
    std::string path =
        commandOutput(tmux() + " display-message -p -t 0 '#{socket_path}' 2>/dev/null");
    while (!path.empty() && path.back() == '\n') path.pop_back();
    runTooling(tmux() + " kill-server 2>/dev/null");
    if (!path.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// The rows of the pane, each without trailing blanks; with `attributes`, the escape
  /// sequences of the cells' attributes and colours stand in the text.
  std::vector<std::string> rows(bool attributes = false) const {
    const std::string text =
        commandOutput(tmux() + " capture-pane -p " + (attributes ? "-e " : "") + "-t 0");
    return paneRows(text, rows_);
  }

  /// The `count` rows of a `tmux capture-pane -p` output, each without trailing blanks.
  static std::vector<std::string> paneRows(const std::string& text, int count = 25) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    lines.resize(static_cast<std::size_t>(count));
    return lines;
  }

  /// The process id of the pane's program.
  std::string panePid() const {
    std::string pid = commandOutput(tmux() + " display-message -p -t 0 '#{pane_pid}'");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  /// The pane's cursor as "row,column" (counted from 1) and whether it is shown ("1" or "0").
  std::string cursor() const {
    std::string reply = commandOutput(tmux() +
                                      " display-message -p -t 0 "
                                      "'#{cursor_y} #{cursor_x} #{cursor_flag}'");
    int y = 0;
    int x = 0;
    int shown = 0;
    std::sscanf(reply.c_str(), "%d %d %d", &y, &x, &shown);
    return std::to_string(y + 1) + "," + std::to_string(x + 1) +
           (shown != 0 ? " shown" : " hidden");
  }

  void sendKeys(const std::string& keys) const { runTooling(tmux() + " send-keys -t 0 " + keys); }

  /// Waits up to 10 seconds until `file` exists.
  static bool waitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string tmux() const { return "env -u TMUX LC_ALL=C.UTF-8 tmux -L " + socket_; }

  std::string socket_;
  std::filesystem::path config_;
  int rows_;
};

}  // namespace callstats::testing
