// The benchmarks' platform pieces on POSIX (see bench_platform.h).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "bench_platform.h"

// Supplies the benchmarks on POSIX with a CPU clock, a way to run a command unheard, and the
// folder rules. The child gets this process's environment, and the caller is blocked until it
// ends.
extern char** environ;

namespace bench {

double CpuSeconds() {
  // RUSAGE_SELF leaves out child processes, so a transcoder's own work is not counted.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool RunToNullDevice(const transcoder::TCommandLine& command) {
  std::vector<std::string> args;
  for (const auto& a : command.args) args.push_back(Utf16ToUtf8(a));
  std::vector<char*> argv;
  // These pointers lead into args, which must not change from here until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Must follow the open: descriptor 2 becomes a copy of the new 1.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return true;
}

PathRules NativePaths() { return kPosixPaths; }

}  // namespace bench
