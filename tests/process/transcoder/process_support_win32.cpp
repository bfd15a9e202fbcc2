// The process tests' platform pieces on Windows (see process_support.h).
#include <windows.h>

#include <cstring>

#include "base/unique_handle_win32.h"
#include "process_support.h"

namespace proctest {

unsigned long StartProgram(const fs::path& program, const std::vector<std::string>& args) {
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::string& a : args) line += L" \"" + fs::u8path(a).wstring() + L"\"";
  STARTUPINFOW startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  // With no application name given, Windows takes the program from the first quoted piece of the
  // line. It may write into that buffer, so `line` is not const.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
    return 0;
  // Closes both handles on return; the program runs on and is known by its id alone.
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  return info.dwProcessId;
}

void KillOutright(unsigned long pid) {
  const UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // No handle, as when the process is already gone: nothing to end or wait for.
  if (!process) return;
  ::TerminateProcess(process.Get(), 1);
  ::WaitForSingleObject(process.Get(), 10000);
}

bool ProcessGone(unsigned long pid) {
  const UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process) return true;
  // Opening proves nothing yet, since an ended process keeps its id while somebody holds a handle
  // to it. The zero timeout only asks whether it has ended, without waiting.
  return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

void SetEnvironment(const char* name, const std::string& value) {
  const std::u16string wideName = Utf8ToUtf16(name);
  const std::u16string wideValue = Utf8ToUtf16(value);
  ::SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(wideName.c_str()),
                            value.empty() ? nullptr : reinterpret_cast<const wchar_t*>(wideValue.c_str()));
}

PathRules NativePaths() { return kWindowsPaths; }

std::shared_ptr<void> HoldExclusively(const fs::path& path) {
  // Share mode 0 makes other opens fail until this handle is closed.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // The failure value is not null, so it would otherwise pass for a held file.
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::shared_ptr<void>(h, [](void* held) { ::CloseHandle(held); });
}

std::string LastSystemError() {
  // Read first, before another system call can replace it.
  const DWORD code = ::GetLastError();
  char text[512] = {};
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
  return "error " + std::to_string(code) + ": " + text;
}

}  // namespace proctest
