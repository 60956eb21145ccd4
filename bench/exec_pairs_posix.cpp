// Times short commands against each other, each started with posix_spawn (an exec, no shell),
// standard input /dev/null, standard output a pipe that is drained. Every round runs each command
// once, in an order that rotates from round to round; the figure is the median over the rounds
// of each command's time divided by the last command's time in the same round.
//
//   exec_pairs ROUNDS CMD1 [ARGS] -- CMD2 [ARGS] [-- CMD3 ...]
//
// For the one-line log (in a folder holding CALLPLOT.CFG and a one-line CALLERS.LOG, COMSPEC a
// stub that exits at once):
//
//   exec_pairs 31 /path/to/callstats -- /usr/bin/grep -c 'called at' CALLERS.LOG
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// One run of `argv` in seconds; exits the tool when the command cannot be started.
double timedRun(char* const* argv) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  close(pipeEnds[1]);
  char buffer[65536];
  while (read(pipeEnds[0], buffer, sizeof buffer) > 0) {
  }
  int status = 0;
  waitpid(child, &status, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  close(pipeEnds[0]);
  posix_spawn_file_actions_destroy(&actions);
  return took.count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: exec_pairs ROUNDS CMD [ARGS] -- CMD [ARGS] [-- ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<char**> commands{argv + 2};
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      argv[i] = nullptr;
      commands.push_back(argv + i + 1);
    }
  }
  const std::size_t k = commands.size();
  for (char** command : commands) timedRun(command);  // warm the cache and the programs
  std::vector<std::vector<double>> times(k), ratios(k);
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> took(k);
    for (std::size_t m = 0; m < k; ++m) {
      const std::size_t j = (m + static_cast<std::size_t>(round)) % k;
      took[j] = timedRun(commands[j]);
    }
    for (std::size_t j = 0; j < k; ++j) {
      times[j].push_back(took[j]);
      ratios[j].push_back(took[j] / took[k - 1]);
    }
  }
  for (std::size_t j = 0; j < k; ++j) {
    std::printf("%-40s median %8.3f ms  (min %.3f, max %.3f)  to the last: %.2f (%d rounds)\n",
                commands[j][0], median(times[j]) * 1e3,
                *std::min_element(times[j].begin(), times[j].end()) * 1e3,
                *std::max_element(times[j].begin(), times[j].end()) * 1e3, median(ratios[j]),
                rounds);
  }
  return 0;
}
