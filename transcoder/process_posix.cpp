// The transcoder process on POSIX: fork and exec from an argument vector (no
// shell), standard output and standard error on one pipe, standard input on a
// pipe that never receives anything, the tool leading a process group of its
// own so that ending it ends what it started, and killed by the kernel when
// the program dies.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_fd_posix.h"
#include "transcoder/process.h"

extern char** environ;

namespace {

using fw::UniqueFd;

// Upper bound of what one ReadPipeText call takes in, so that a tool that
// floods its console cannot hold the user-interface thread in one tick.
constexpr size_t kMaxBytesPerCall = size_t{1} << 20;

// A larger pipe lets a tool that writes a lot go on writing between two ticks
// instead of stopping on a full pipe. Best effort; the default works too.
constexpr int kPipeBufferSize = 1 << 20;

// Moves a descriptor to 3 or above, so that it can never be mistaken for one
// of the standard descriptors that the child is given.
bool AwayFromStandardFds(UniqueFd& fd) {
  if (fd.Get() > STDERR_FILENO) return true;
  const int moved = ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.Reset(moved);
  return true;
}

// A pipe whose two ends close on exec, so no descriptor of ours leaks into
// the tool or into anything else we start.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return AwayFromStandardFds(readEnd) && AwayFromStandardFds(writeEnd);
}

// Bytes at the end of `s` that begin a UTF-8 sequence not yet complete: they
// wait for the next read instead of decoding as broken text.
size_t IncompleteUtf8Tail(const std::string& s) {
  const size_t n = s.size();
  for (size_t back = 1; back <= 4 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    if (c < 0xC0) return 0;            // ASCII: nothing open
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    return back < need ? back : 0;
  }
  return 0;
}

class PosixProcess : public TTranscoderProcess {
 public:
  PosixProcess(pid_t pid, UniqueFd outRead, UniqueFd inWrite)
      : pid_(pid), out_read_(std::move(outRead)), in_write_(std::move(inWrite)) {}

  ~PosixProcess() override {
    // Ends what the tool left running in its group, then reaps the tool.
    // Until the tool is reaped its id cannot be reused, so the group signal
    // reaches nothing else.
    if (!reaped_) {
      ::kill(-pid_, SIGKILL);
      Reap();
    }
  }

  std::u16string ReadPipeText(uint32_t chunkSize) override {
    std::u16string text;
    if (chunkSize == 0) return text;
    std::vector<char> buffer;  // made only once something waits
    size_t total = 0;
    while (total < kMaxBytesPerCall) {
      int waiting = 0;
      if (::ioctl(out_read_.Get(), FIONREAD, &waiting) != 0 || waiting <= 0) break;
      if (buffer.empty()) buffer.resize(size_t{chunkSize} + 1);
      const size_t ask = std::min<size_t>(chunkSize, static_cast<size_t>(waiting));
      const ssize_t got = ::read(out_read_.Get(), buffer.data(), ask);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += static_cast<size_t>(got);
      AppendChunk(buffer.data(), static_cast<size_t>(got), text);
    }
    return text;
  }

  TProcessStatus Status() override {
    if (reaped_) return Ended();
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    // WNOWAIT leaves the ended tool unreaped: its id keeps naming its group
    // until End or the destructor has signalled that group.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return {};
    if (info.si_pid == 0) return {true, std::nullopt};
    return {false, ExitCodeOf(info)};
  }

  void End() override {
    if (reaped_) return;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    const bool exited =
        ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
    ::kill(-pid_, SIGKILL);
    Reap();
    // A tool that had already ended keeps its own code; one ended here reads 0.
    if (exited) exit_code_ = ExitCodeOf(info);
  }

 private:
  static int ExitCodeOf(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;  // killed by a signal, as a shell reports it
  }

  TProcessStatus Ended() const {
    if (!exit_code_) return {};
    return {false, exit_code_};
  }

  void Reap() {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    reaped_ = true;
    if (r == pid_) exit_code_ = 0;
  }

  // One chunk: its text ends at its first zero byte. A UTF-8 sequence cut by
  // the end of the chunk is completed by the next one.
  void AppendChunk(const char* data, size_t size, std::u16string& text) {
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : size;
    pending_.append(data, length);
    const size_t keep = zero ? 0 : IncompleteUtf8Tail(pending_);
    text += Utf8ToUtf16(std::string_view(pending_).substr(0, pending_.size() - keep));
    pending_.erase(0, pending_.size() - keep);
  }

  pid_t pid_;
  UniqueFd out_read_;
  // Held open and never written: the tool's standard input stays silent
  // without ever reading as ended.
  UniqueFd in_write_;
  std::string pending_;
  bool reaped_ = false;
  std::optional<int> exit_code_;
};

// Where exec looks for the tool: the path itself when it names a folder,
// otherwise each folder of PATH in turn, as a shell would. Worked out before
// fork, because the child may only call async-signal-safe functions.
std::vector<std::string> ExecCandidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = ::getenv("PATH");
  const std::string folders = path ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  size_t from = 0;
  while (true) {
    const size_t colon = folders.find(':', from);
    std::string folder = folders.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (folder.empty()) folder = ".";
    candidates.push_back(folder + "/" + program);
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return candidates;
}

// Signals that a freshly started program finds at their defaults. Ignored
// signals survive exec, so the child sets these back itself.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2};

// The child between fork and exec: async-signal-safe calls only. All signals
// are blocked on entry, so no handler of ours runs here.
[[noreturn]] void BecomeTool(pid_t parent, int inRead, int outWrite, int errorWrite,
                             const std::vector<std::string>& candidates, char* const* argv) {
  // Ended with us: if the program dies, however it dies, the tool is killed
  // at once instead of running on unseen. The signal follows the thread that
  // forked, not the process; the program starts its tool from its user
  // interface thread, which lives as long as the program does.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have died before the line above took effect: then no
  // signal will come and nobody waits for us.
  if (::getppid() != parent) ::_exit(127);

  ::setpgid(0, 0);  // a group of its own, so that ending it ends what it started
  struct sigaction defaults;
  std::memset(&defaults, 0, sizeof defaults);
  defaults.sa_handler = SIG_DFL;
  for (int sig : kDefaultSignals) ::sigaction(sig, &defaults, nullptr);

  int error = 0;
  // dup2 clears close-on-exec on the three standard descriptors only.
  if (::dup2(inRead, STDIN_FILENO) < 0 || ::dup2(outWrite, STDOUT_FILENO) < 0 || ::dup2(outWrite, STDERR_FILENO) < 0) {
    error = errno;
  } else {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    error = ENOENT;
    for (const std::string& candidate : candidates) {
      ::execve(candidate.c_str(), argv, environ);
      // Keeps the most telling reason, as a shell's path search does.
      if (errno != ENOENT && errno != ENOTDIR) error = errno;
    }
  }
  ssize_t ignored = ::write(errorWrite, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

class PosixLauncher : public TTranscoderLauncher {
 public:
  std::unique_ptr<TTranscoderProcess> Start(const TCommandLine& command) override {
    if (command.Empty() || command.args.empty()) return nullptr;

    std::vector<std::string> args;
    args.reserve(command.args.size());
    for (const std::u16string& a : command.args) args.push_back(Utf16ToUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::vector<std::string> candidates = ExecCandidates(args[0]);

    // The error pipe closes on a successful exec and carries errno otherwise.
    UniqueFd outRead, outWrite, inRead, inWrite, errorRead, errorWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(inRead, inWrite) || !MakePipe(errorRead, errorWrite)) return nullptr;
#ifdef F_SETPIPE_SZ
    ::fcntl(outWrite.Get(), F_SETPIPE_SZ, kPipeBufferSize);
#endif
    // Our end never blocks, whatever the waiting count said.
    ::fcntl(outRead.Get(), F_SETFL, ::fcntl(outRead.Get(), F_GETFL) | O_NONBLOCK);

    // posix_spawn cannot set a parent-death signal, so the tool is started
    // with fork and exec. Signals stay blocked across fork, so that none is
    // handled in the child before it has reset them.
    sigset_t all, saved;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) BecomeTool(parent, inRead.Get(), outWrite.Get(), errorWrite.Get(), candidates, argv.data());
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) return nullptr;

    // The tool holds its own copies now; ours would only keep the pipes open.
    outWrite.Reset();
    inRead.Reset();
    errorWrite.Reset();
    int error = 0;
    ssize_t got;
    do {
      got = ::read(errorRead.Get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got != 0) {
      // A tool that could not be started is a failed start, reaped here. (A
      // failed read leaves us not knowing: the child is ended to be sure.)
      if (got < 0) ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return nullptr;
    }
    return std::make_unique<PosixProcess>(pid, std::move(outRead), std::move(inWrite));
  }
};

}  // namespace

std::unique_ptr<TTranscoderLauncher> MakeNativeLauncher() { return std::make_unique<PosixLauncher>(); }
