/*
 * Gives the process tests their POSIX means to start, kill and inspect programs and to measure the
 * test process itself. Process ids travel as unsigned long, with 0 for a failed start. Counts and
 * states are read from /proc, so the code depends on Linux and, for heap figures, on glibc or
 * AddressSanitizer.
 */
#include <dirent.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "process_support.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes handed out (its public interface;
// GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace proctest {

fs::path SelfDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

const char* ScriptedTranscoderName() { return "scripted_transcoder"; }

const char* ToolHolderName() { return "tool_holder"; }

unsigned long StartProgram(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program.native()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, which must not change until the spawn has returned.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number directly and searches no PATH.
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return static_cast<unsigned long>(pid);
}

std::chrono::milliseconds KilledToolEndLimit() { return std::chrono::seconds(1); }

void KillOutright(unsigned long pid) {
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  int status = 0;
  // Reaping the child leaves no zombie; an interrupted wait is repeated, any other error ends the
  // loop.
  while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
  }
}

long OpenHandleCount() {
  long count = 0;
  // The iterator's own descriptor is counted too, equally in every call, so differences between
  // counts stay right.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++count;
  }
  return count;
}

MemoryUse MemoryInUse() {
  MemoryUse use;
  long pages = 0, resident = 0;
  std::istringstream(ReadFile("/proc/self/statm")) >> pages >> resident;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident memory
  // grows without a leak; its allocator counts what is handed out.
  use.resident = -1;
  use.heap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  use.resident = static_cast<long long>(resident) * ::sysconf(_SC_PAGESIZE);
  const struct mallinfo2 info = ::mallinfo2();
  // Blocks mapped on their own are missing from uordblks, so hblkhd is added.
  use.heap = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
  return use;
}

bool ProcessGone(unsigned long pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // A program name may itself contain parentheses, so the last one counts: in "7 (a) b) Z 1" it is
  // at 7 and the state at 9. A zombie counts as gone.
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

}  // namespace proctest
