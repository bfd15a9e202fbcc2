// The front's platform layer on Linux and other POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <string>
#include <vector>

#include "base/own_path.h"
#include "base/text.h"
#include "base/unique_fd_posix.h"
#include "front/platform.h"
#include "transcoder/child_process_posix.h"

namespace front {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nobody reads any more: the text has nowhere to go
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

int WaitForExit(pid_t pid) {
  int status = 0;
  if (transcoder::WaitForChild(pid, status) < 0) return 1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

const SearchRules kPlatformSearch = kPosixSearch;

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string OwnFolder() {
  const std::string path = Utf16ToUtf8(OwnExecutablePath());
  return path.substr(0, path.rfind('/') + 1);
}

// One FFmpeg serves every machine here.
Machine NativeMachine() { return Machine::kOther; }

std::string PathVariable() {
  const char* path = getenv("PATH");
  return path ? path : "";
}

bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::optional<int> RunFfmpeg(const std::string& program, const std::vector<std::string>& args, TextSink& sink) {
  UniqueFd readEnd, writeEnd, errorRead, errorWrite;
  if (!transcoder::MakePipe(readEnd, writeEnd) || !transcoder::MakePipe(errorRead, errorWrite)) return std::nullopt;
  UniqueFd nullInput(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (nullInput.Get() < 0) return std::nullopt;

  // Everything the child needs is made before fork: after it, the child only
  // calls async-signal-safe functions.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // FFmpeg stays in the front's process group, so ending the group ends
    // both; and it is killed when the front dies by any other means.
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The front may have died before the line above took effect.
    if (getppid() != parent) _exit(127);
    if (dup2(nullInput.Get(), 0) < 0 || dup2(writeEnd.Get(), 1) < 0 || dup2(writeEnd.Get(), 2) < 0) {
      _exit(127);
    }
    execv(program.c_str(), argv.data());
    transcoder::ReportStartFailure(errorWrite.Get(), errno);
  }

  writeEnd.Reset();
  errorWrite.Reset();
  nullInput.Reset();

  if (transcoder::ReadStartReport(errorRead.Get()) == transcoder::StartReport::kFailed) {
    WaitForExit(pid);
    return std::nullopt;
  }

  char buffer[4096];
  bool idleSent = false;
  while (true) {
    pollfd pfd{readEnd.Get(), POLLIN, 0};
    const int ready = poll(&pfd, 1, kIdleMilliseconds);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (!idleSent) sink.Idle();
      idleSent = true;
      continue;
    }
    const ssize_t n = read(readEnd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;  // every writer has closed: FFmpeg has ended
    sink.Text(std::string_view(buffer, static_cast<size_t>(n)));
    idleSent = false;
  }
  return WaitForExit(pid);
}

void WriteOutput(std::string_view utf8) { WriteAll(1, utf8); }

void FinishOutput() {}

void WriteMessage(std::string_view utf8) { WriteAll(2, utf8); }

}  // namespace front
