// The scripted transcoder's platform layer on POSIX.
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "scripted_platform.h"

namespace scripted {

std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::vector<std::string> StartedAs(const std::vector<std::string>& args) { return args; }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool WriteOut(const char* data, std::size_t size) {
  while (size > 0) {
    // A pipe may take only part of the data, so the loop moves on by what was taken. A signal that
    // interrupts the call is no failure and is retried.
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ConsoleBytes(const std::string& utf8) { return utf8; }

void SleepMs(unsigned ms) {
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the time left back into `t`, so a signal does not lengthen or cut the sleep.
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

bool StartSelf(const std::vector<std::string>& args, const std::function<bool()>& ready) {
  const std::string self = SelfPath();
  std::vector<std::string> all{self};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must not grow or change from here on.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The argument list is built before the fork, leaving the child only execv and _exit, which
  // skips the parent's exit handlers and buffered output.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  if (pid < 0) return false;
  while (!ready()) {
    int status = 0;
    // The copy may become ready and end between the two checks, so readiness is asked once more.
    if (::waitpid(pid, &status, WNOHANG) != 0) return ready();
    SleepMs(2);
  }
  return true;
}

const char* StandardInputState(unsigned ms) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  // End of input wakes poll too; the read then tells it from data, taking one byte if there is
  // one.
  const int ready = ::poll(&in, 1, static_cast<int>(ms));
  if (ready == 0) return "silent";
  char byte;
  return ::read(STDIN_FILENO, &byte, 1) > 0 ? "data" : "closed";
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace scripted
