// The process tests' platform pieces on POSIX (see process_support.h).
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "process_support.h"

// Starts programs with posix_spawn and handles them by bare id afterwards: a spawned child stays a
// zombie after its end until KillOutright reaps it, which is why ProcessGone, reading /proc,
// counts a zombie as gone.
extern char** environ;

namespace proctest {

unsigned long StartProgram(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program.native()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must stay unchanged until the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return static_cast<unsigned long>(pid);
}

void KillOutright(unsigned long pid) {
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
  }
}

bool ProcessGone(unsigned long pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The name in parentheses may itself hold a ')', so the last one counts: in "42 (a) b) Z 1" it
  // is at 8 and the state letter at 10.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

void SetEnvironment(const char* name, const std::string& value) {
  if (value.empty())
    ::unsetenv(name);
  else
    ::setenv(name, value.c_str(), 1);
}

PathRules NativePaths() { return kPosixPaths; }

std::shared_ptr<void> HoldExclusively(const fs::path&) { return nullptr; }

std::string LastSystemError() {
  const int code = errno;
  return "errno " + std::to_string(code) + ": " + std::strerror(code);
}

}  // namespace proctest
