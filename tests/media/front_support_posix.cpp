// Running programs from the front's Linux tests (see front_support_posix.h).
#include "front_support_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/pointer_owner.h"

// Starts child programs with fork and exec, gathers their output and errors through one pipe, and
// reads /proc to see which processes live. One spawn function serves both the blocking run and the
// object that leaves a program running; they differ in the process group and in whether reading
// may block. The end of the pipe and the end of the process are separate events, so each is
// handled on its own. The media probe sits on the blocking run and sorts ffprobe's key=value lines
// into structs.
extern char** environ;

namespace fronttest {
namespace {

// Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts argv with stdout+stderr on a pipe; gives the pid and the read end.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, bool ownGroup,
            UniqueFd& readEnd) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the executed program; the dup2 copies at 1 and 2
  // lack the flag and stay open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  UniqueFd ours(fds[0]), childs(fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The new group's id equals the child's pid, which lets the destructor of Running signal the
    // whole group.
    if (ownGroup) setpgid(0, 0);
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(childs.Get(), 1);
    dup2(childs.Get(), 2);
    execvp(args[0], args.data());
    // 127 is the shell's code for a command that can't be run. _exit skips exit handlers and the
    // flushing of stdio buffers copied from the parent, whose text would otherwise appear twice.
    _exit(127);
  }
  readEnd = std::move(ours);
  return pid;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  UniqueFd fd;
  const pid_t pid = Spawn(argv, env, false, fd);
  RunResult result;
  char buffer[4096];
  while (true) {
    // Reading to the end comes before waiting: a child that fills the pipe blocks until someone
    // reads. The end arrives only when every process holding the write end has closed it,
    // grandchildren included.
    const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  fd.Reset();
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.exitCode = ExitCodeOf(status);
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return result;
}

Running::Running(const std::vector<std::string>& argv) { pid_ = Spawn(argv, {}, true, fd_); }

Running::~Running() {
  if (!reaped_) {
    // The negative pid reaches the whole group, so helpers the program started die too. After
    // reaping, the pid could belong to another process, hence the check.
    kill(-pid_, SIGKILL);
    Wait();
  }
}

bool Running::Pump() {
  if (!fd_) return false;
  char buffer[4096];
  while (true) {
    pollfd p{fd_.Get(), POLLIN, 0};
    // A zero timeout never blocks. A closed pipe also counts as ready, so its end is found by the
    // read below.
    if (poll(&p, 1, 0) <= 0) return true;
    const ssize_t n = read(fd_.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fd_.Reset();
      return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
  }
}

// Blocks without reading the pipe, so pump a talkative program first. Call it once: reaping gives
// up the pid.
int Running::Wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return ExitCodeOf(status);
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  const PointerOwner<DIR*, closedir> proc(opendir("/proc"));
  if (!proc) return children;
  while (dirent* entry = readdir(proc.Get())) {
    // Names that aren't numbers, such as "self", become 0 and are skipped.
    const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold anything, so read after ')'.
    const size_t close = text.rfind(')');
    // A process that ended since the folder was listed leaves no text to parse.
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) children.push_back(pid);
  }
  return children;
}

bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  // The state letter stands two past the last parenthesis: in "7 (sh) Z 1" that is 5, and index 7
  // holds Z.
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' || text[close + 2] == 'X';
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "fw-front-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so the pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

const ProbedStream* Probed::First(const std::string& type) const {
  for (const ProbedStream& s : streams) {
    // Points into this object's streams, so it lasts no longer than they do.
    if (s.type == type) return &s;
  }
  return nullptr;
}

size_t Probed::Count(const std::string& type) const {
  size_t n = 0;
  for (const ProbedStream& s : streams) n += s.type == type;
  return n;
}

Probed ProbeFile(const fs::path& file) {
  const RunResult r = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                  "stream=codec_name,codec_type,codec_tag_string,width,height,channels:"
                                  "format=format_name,duration:format_tags=major_brand",
                                  "-of", "default=noprint_wrappers=1", file.string()});
  Probed probed;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    // Skips error text, which shares the pipe with the entries.
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Each stream's entries begin with its codec name.
    if (key == "codec_name") probed.streams.emplace_back();
    if (key == "format_name") {
      probed.format = value;
      continue;
    }
    // Only the format's duration is asked for.
    if (key == "duration") {
      probed.duration = atof(value.c_str());
      continue;
    }
    if (key == "TAG:major_brand") {
      probed.brand = value;
      continue;
    }
    if (probed.streams.empty()) continue;
    ProbedStream& s = probed.streams.back();
    if (key == "codec_name") s.codec = value;
    if (key == "codec_type") s.type = value;
    if (key == "codec_tag_string") s.tag = value;
    if (key == "width") s.width = atoi(value.c_str());
    if (key == "height") s.height = atoi(value.c_str());
    if (key == "channels") s.channels = atoi(value.c_str());
  }
  return probed;
}

}  // namespace fronttest
