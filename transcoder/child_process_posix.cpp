// Starting a child with its console on a pipe, on POSIX (see
// child_process_posix.h).
#include "transcoder/child_process_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace transcoder {
namespace {

// pipe2 hands out the lowest free numbers, so a program started with descriptor 0 closed could get
// 0 here. A later dup2 of 0 onto 0 would do nothing and leave close-on-exec set, and the child
// would lose that stream at exec.
bool AwayFromStandardFds(UniqueFd& fd) {
  if (fd.Get() > STDERR_FILENO) return true;
  const int moved = ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.Reset(moved);
  return true;
}

}  // namespace

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return AwayFromStandardFds(readEnd) && AwayFromStandardFds(writeEnd);
}

void ReportStartFailure(int reportWrite, int error) {
  // An int is far below PIPE_BUF, so it arrives whole and the reader needs no loop.
  ssize_t ignored = ::write(reportWrite, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

StartReport ReadStartReport(int reportRead) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(reportRead, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  // End of file comes only once no write end is left open.
  if (got == 0) return StartReport::kStarted;
  return got > 0 ? StartReport::kFailed : StartReport::kUnknown;
}

pid_t WaitForChild(pid_t pid, int& status) {
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace transcoder
