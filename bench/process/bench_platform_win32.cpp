#include <windows.h>

#include <string>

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

std::filesystem::path SelfDirectory() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return std::filesystem::path(path).parent_path();
}

const char* ScriptedTranscoderName() { return "scripted_transcoder.exe"; }

bool RunToNullDevice(const TCommandLine& command) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  HANDLE null =
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = null;
  startup.hStdOutput = null;
  startup.hStdError = null;
  std::wstring line(command.text.begin(), command.text.end());
  PROCESS_INFORMATION info;
  ZeroMemory(&info, sizeof info);
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                                        nullptr, &startup, &info);
  ::CloseHandle(null);
  if (!started) return false;
  ::WaitForSingleObject(info.hProcess, INFINITE);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}

PathRules NativePaths() { return kWindowsPaths; }

}  // namespace bench
