// The benchmarks' platform pieces on Windows (see bench_platform.h).
#include <windows.h>

#include <string>

#include "base/unique_handle_win32.h"
#include "base/wide_win32.h"
#include "bench_platform.h"
#include "transcoder/child_process_win32.h"

namespace bench {

// Supplies the benchmarks on Windows with a CPU clock for this process alone, a way to run a
// command unheard, and the folder rules. RunToNullDevice blocks without a time limit until the
// child ends.
double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    // FILETIME counts in 100 ns units, so 10,000,000 of them make one second.
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

bool RunToNullDevice(const transcoder::TCommandLine& command) {
  // TRUE makes the null handle inheritable, which a child needs to use it as its output.
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  const UniqueHandle null(
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_EXISTING, 0, nullptr));
  const UniqueHandle process = transcoder::StartHidden(ToWide(command.text), null.Get(), null.Get());
  if (!process.Valid()) return false;
  ::WaitForSingleObject(process.Get(), INFINITE);
  return true;
}

PathRules NativePaths() { return kWindowsPaths; }

}  // namespace bench
