// Running a command line from the Windows front tests (command_run_win32.h).
#include "command_run_win32.h"

// windows.h comes before the headers that build on it.
#include <windows.h>

#include <chrono>
#include <thread>

#include "base/unique_handle_win32.h"
#include "transcoder/child_process_win32.h"

namespace fronttest {

// If the pipe or the process cannot be made, the result keeps its exit code of -1 and empty
// output.
Ran RunCommandLine(const std::wstring& commandLine) {
  Ran ran;
  UniqueHandle readEnd, writeEnd;
  if (!transcoder::MakeChildPipe(readEnd, writeEnd, transcoder::ChildEnd::kWrite)) return ran;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // Both streams share one write end, so the text arrives in the order it was written.
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION info{};
  if (!transcoder::CreateChild(nullptr, commandLine, nullptr, CREATE_NO_WINDOW, startup, info)) return ran;
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  // While this copy stays open the pipe never breaks, and the loop below would run until the
  // deadline.
  writeEnd.Reset();
  // A conversion of a one-second clip takes seconds even under Wine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    DWORD waiting = 0;
    // Peeking does not block, so the deadline is still checked while the child is silent. It fails
    // once every write end is closed and the pipe is drained, which ends the loop.
    if (!PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &waiting, nullptr)) break;
    if (waiting == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::string buffer(waiting, '\0');
    DWORD got = 0;
    if (!ReadFile(readEnd.Get(), buffer.data(), waiting, &got, nullptr)) break;
    ran.output.append(buffer, 0, got);
  }
  if (WaitForSingleObject(process.Get(), 0) != WAIT_OBJECT_0) {
    ran.output += "\n(ended: still running after two minutes)\n";
    TerminateProcess(process.Get(), 1);
    // TerminateProcess returns before the process has ended; waiting lets the exit code settle.
    WaitForSingleObject(process.Get(), 30000);
  }
  DWORD code = 1;
  GetExitCodeProcess(process.Get(), &code);
  ran.exitCode = static_cast<int>(code);
  return ran;
}

}  // namespace fronttest
