// Every Windows test program runs in a kill-on-close job of its own, joined
// before any test starts. Whatever a test starts, and whatever that starts,
// is in the job from its creation on, and the job's one handle closes only
// when the test program has ended, however it ends: a pass, a failed
// assertion that skipped a test's own cleanup, a crash, or ctest's timeout.
// So no process a test leaves behind can outlive the run and keep its output
// open. The job nests the jobs the program makes for its own children, so
// what the tests check of those is unchanged.
#include <windows.h>

#include "transcoder/child_process_win32.h"

namespace {

struct OwnJob {
  OwnJob() {
    UniqueHandle job = transcoder::MakeKillOnCloseJob();
    // The handle is let go, never closed: it must stay open until the system
    // closes it after the program's exit code is set. A test program that
    // cannot join a job runs as before.
    if (job.Valid() && ::AssignProcessToJobObject(job.Get(), ::GetCurrentProcess())) job.Release();
  }
};

const OwnJob ownJob;

}  // namespace
