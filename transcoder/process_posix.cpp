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

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_fd_posix.h"
#include "base/utf8_tail.h"
#include "transcoder/child_process_posix.h"
#include "transcoder/pipe_text.h"
#include "transcoder/process.h"

extern char** environ;

namespace transcoder {
namespace {

// A larger pipe lets a tool that writes a lot go on writing between two ticks
// instead of stopping on a full pipe. Best effort; the default works too.
constexpr int kPipeBufferSize = 1 << 20;

// The program's end of the output pipe: FIONREAD tells what waits.
class PipeEnd : public PipeBytes {
 public:
  explicit PipeEnd(int fd) : fd_(fd) {}
  size_t Waiting() override {
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) return 0;
    return static_cast<size_t>(waiting);
  }
  size_t Read(char* into, size_t size) override {
    ssize_t got;
    do {
      got = ::read(fd_, into, size);
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  int fd_;
};

// The tool writes UTF-8. A sequence cut by the end of a chunk is completed by
// the next one.
class Utf8Decoder : public ConsoleDecoder {
 public:
  void Append(std::string_view bytes, bool endsText, std::u16string& text) override {
    pending_.append(bytes);
    const size_t complete = endsText ? pending_.size() : CompleteUtf8Length(pending_);
    text += Utf8ToUtf16(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
  }

 private:
  std::string pending_;
};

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
    PipeEnd pipe(out_read_.Get());
    return ReadWaitingText(pipe, decoder_, chunkSize);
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
    const pid_t r = WaitForChild(pid_, status);
    reaped_ = true;
    if (r == pid_) exit_code_ = 0;
  }

  pid_t pid_;
  UniqueFd out_read_;
  // Held open and never written: the tool's standard input stays silent
  // without ever reading as ended.
  UniqueFd in_write_;
  Utf8Decoder decoder_;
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
  ReportStartFailure(errorWrite, error);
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
    const StartReport report = ReadStartReport(errorRead.Get());
    if (report != StartReport::kStarted) {
      // A tool that could not be started is a failed start, reaped here. (A
      // failed read leaves us not knowing: the child is ended to be sure.)
      if (report == StartReport::kUnknown) ::kill(pid, SIGKILL);
      int status = 0;
      WaitForChild(pid, status);
      return nullptr;
    }
    return std::make_unique<PosixProcess>(pid, std::move(outRead), std::move(inWrite));
  }
};

}  // namespace

std::unique_ptr<TTranscoderLauncher> MakeNativeLauncher() { return std::make_unique<PosixLauncher>(); }

}  // namespace transcoder
