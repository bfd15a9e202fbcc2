// Starting a child with its console on a pipe, on POSIX: the pieces that the
// program's transcoder launcher (process_posix.cpp) and the front's FFmpeg
// runner (front/platform_posix.cpp) share.
#pragma once

#include <sys/types.h>

#include "base/unique_fd_posix.h"

namespace transcoder {

// A pipe whose two ends close on exec, so that no descriptor of ours leaks
// into a child or anything else started, both at 3 or above, so that neither
// can be mistaken for one of the standard descriptors a child is given.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd);

// In the child after a failed exec (async-signal-safe): writes `error` to the
// start-report pipe and exits with 127.
[[noreturn]] void ReportStartFailure(int reportWrite, int error);

// What the start-report pipe says once the child has exec'd or failed: it
// closes on a successful exec and carries errno otherwise. The caller has
// closed its own copy of the write end.
enum class StartReport { kStarted, kFailed, kUnknown };
StartReport ReadStartReport(int reportRead);

// waitpid retried while a signal interrupts it; gives waitpid's answer.
pid_t WaitForChild(pid_t pid, int& status);

}  // namespace transcoder
