// The scripted transcoder's platform layer on Windows.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "base/unique_handle_win32.h"
#include "base/unique_local_win32.h"
#include "base/wide_win32.h"
#include "scripted_platform.h"

namespace scripted {
// The narrow arguments are ignored, since the ANSI code page cannot hold every name; the wide
// command line is split instead. A failed split gives an empty list.
std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  const LocalOwner<wchar_t**> list(::CommandLineToArgvW(::GetCommandLineW(), &count));
  wchar_t** wide = list.Get();
  std::vector<std::string> args;
  for (int i = 0; wide && i < count; ++i) args.push_back(NarrowWide(wide[i]));
  return args;
}

std::vector<std::string> StartedAs(const std::vector<std::string>&) { return {NarrowWide(::GetCommandLineW())}; }

std::string Environment(const char* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(WidenBytes(name).c_str(), value.data(), static_cast<DWORD>(value.size()));
  // On success the count leaves out the terminator; a count of at least the buffer size means the
  // value did not fit. Unset and empty variables both give 0.
  if (n == 0 || n >= value.size()) return {};
  value.resize(n);
  return NarrowWide(value);
}

bool WriteOut(const char* data, std::size_t size) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (size > 0) {
    DWORD written = 0;
    // Stopping at zero bytes written keeps the loop from spinning without progress.
    if (!::WriteFile(out, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Goes through UTF-16, since Windows converts between narrow code pages only by way of it.
std::string ConsoleBytes(const std::string& utf8) { return NarrowWide(WidenBytes(utf8), CP_OEMCP); }

void SleepMs(unsigned ms) { ::Sleep(ms); }

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

bool StartSelf(const std::vector<std::string>& args, const std::function<bool()>& ready) {
  const std::wstring self = WidenBytes(SelfPath());
  std::wstring line = L"\"" + self + L"\"";
  // Each argument gets its own quotes, so `a b` stays one argument when the copy splits the line.
  for (const std::string& a : args) line += L" \"" + WidenBytes(a) + L"\"";
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  // The copy shares this one's console, as a console program started by a
  // tool does (and as it would on POSIX): it holds the tool's pipe.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info;
  ZeroMemory(&info, sizeof info);
  // Handles must be inherited (TRUE) for the standard ones above to reach the copy. CreateProcessW
  // may write into the command line, so it gets the string's own buffer.
  if (!::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    return false;
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  while (!ready()) {
    // The wait paces the polling at about 2 ms and returns at once when the copy ends. Readiness
    // is then asked again, as it may have come just before the end.
    if (::WaitForSingleObject(process.Get(), 2) != WAIT_TIMEOUT) return ready();
  }
  return true;
}

const char* StandardInputState(unsigned ms) {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  // The tick count wraps around, so the loop tests the signed difference: an end of 5 seen from
  // 0xFFFFFFFB still leaves 10 ms.
  const DWORD end = ::GetTickCount() + ms;
  do {
    DWORD waiting = 0;
    // Peeking neither blocks nor takes data out of the pipe, and it fails once the writing end is
    // gone.
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr)) return "closed";
    if (waiting > 0) return "data";
    ::Sleep(10);
  } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
  return "silent";
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return ::_wfopen(WidenBytes(path).c_str(), WidenBytes(mode).c_str());
}

}  // namespace scripted
