// The benchmarks' platform pieces on Windows (see bench_platform.h).
#include <windows.h>

#include <string>

#include "base/unique_handle_win32.h"
#include "base/wide_win32.h"
#include "bench_platform.h"

namespace bench {

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

bool RunToNullDevice(const TCommandLine& command) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  const fw::UniqueHandle null(
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = null.Get();
  startup.hStdOutput = null.Get();
  startup.hStdError = null.Get();
  std::wstring line = ToWide(command.text);
  PROCESS_INFORMATION info;
  ZeroMemory(&info, sizeof info);
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                                        nullptr, &startup, &info);
  if (!started) return false;
  const fw::UniqueHandle process(info.hProcess);
  const fw::UniqueHandle thread(info.hThread);
  ::WaitForSingleObject(process.Get(), INFINITE);
  return true;
}

PathRules NativePaths() { return kWindowsPaths; }

}  // namespace bench
