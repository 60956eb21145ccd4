// Running the built programs from end-to-end tests: plain runs with captured output, and tmux.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

inline bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

/// Runs a shell command line of the test's own tooling whose status tells nothing the test
/// needs (what it did is looked at otherwise).
inline void runTooling(const std::string& command) {
  if (std::system(command.c_str()) != 0) return;
}

/// A tmux server of its own (its own socket) with one 80x25 window.
class TmuxSession {
 public:
  /// Starts `shellCommand` in an 80x25 pane, in `directory`.
  TmuxSession(const std::string& name, const std::string& shellCommand,
              const std::filesystem::path& directory)
      : socket_("callstats-" + name + "-" + std::to_string(getpid())),
        config_(directory / "tmux.conf") {
    std::ofstream(config_) << "set -g status off\n";
    runTooling("env -u TMUX tmux -L " + socket_ + " -f " + shellQuoted(config_.string()) +
               " new-session -d -x 80 -y 25 -c " + shellQuoted(directory.string()) + " " +
               shellQuoted(shellCommand));
  }
  ~TmuxSession() {
    // The server leaves its socket file behind: it goes too.
    std::string path = commandOutput("env -u TMUX tmux -L " + socket_ +
                                     " display-message -p -t 0 '#{socket_path}' 2>/dev/null");
    while (!path.empty() && path.back() == '\n') path.pop_back();
    runTooling("env -u TMUX tmux -L " + socket_ + " kill-server 2>/dev/null");
    if (!path.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// The 25 rows of the pane, each without trailing blanks; with `attributes`, the escape
  /// sequences of the cells' attributes and colours stand in the text.
  std::vector<std::string> rows(bool attributes = false) const {
    const std::string text = commandOutput("env -u TMUX tmux -L " + socket_ + " capture-pane -p " +
                                           (attributes ? "-e " : "") + "-t 0");
    return paneRows(text);
  }

  /// The 25 rows of a `tmux capture-pane -p` output, each without trailing blanks.
  static std::vector<std::string> paneRows(const std::string& text) {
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
    lines.resize(25);
    return lines;
  }

  /// The process id of the pane's program.
  std::string panePid() const {
    std::string pid =
        commandOutput("env -u TMUX tmux -L " + socket_ + " display-message -p -t 0 '#{pane_pid}'");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  /// The pane's cursor as "row,column" (counted from 1) and whether it is shown ("1" or "0").
  std::string cursor() const {
    std::string reply = commandOutput("env -u TMUX tmux -L " + socket_ +
                                      " display-message -p -t 0 "
                                      "'#{cursor_y} #{cursor_x} #{cursor_flag}'");
    int y = 0;
    int x = 0;
    int shown = 0;
    std::sscanf(reply.c_str(), "%d %d %d", &y, &x, &shown);
    return std::to_string(y + 1) + "," + std::to_string(x + 1) +
           (shown != 0 ? " shown" : " hidden");
  }

  void sendKeys(const std::string& keys) const {
    runTooling("env -u TMUX tmux -L " + socket_ + " send-keys -t 0 " + keys);
  }

  /// Waits up to 10 seconds until `file` exists.
  static bool waitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  std::filesystem::path config_;
};

}  // namespace callstats::testing
