#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "scripted_platform.h"

namespace scripted {
namespace {

std::string Narrow(const wchar_t* s, int length, UINT codePage) {
  if (length == 0) return {};
  const int n = ::WideCharToMultiByte(codePage, 0, s, length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) ::WideCharToMultiByte(codePage, 0, s, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf8(const std::wstring& s) { return Narrow(s.data(), static_cast<int>(s.size()), CP_UTF8); }

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; wide && i < count; ++i) args.push_back(Utf8(wide[i]));
  if (wide) ::LocalFree(wide);
  return args;
}

std::vector<std::string> StartedAs(const std::vector<std::string>&) { return {Utf8(::GetCommandLineW())}; }

std::string SelfPath() {
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return Utf8(path);
}

std::string Environment(const char* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(Wide(name).c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (n == 0 || n >= value.size()) return {};
  value.resize(n);
  return Utf8(value);
}

bool WriteOut(const char* data, std::size_t size) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(out, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

std::string ConsoleBytes(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  return Narrow(wide.data(), static_cast<int>(wide.size()), CP_OEMCP);
}

void SleepMs(unsigned ms) { ::Sleep(ms); }

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

bool StartSelf(const std::vector<std::string>& args) {
  const std::wstring self = Wide(SelfPath());
  std::wstring line = L"\"" + self + L"\"";
  for (const std::string& a : args) line += L" \"" + Wide(a) + L"\"";
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  ZeroMemory(&info, sizeof info);
  if (!::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    return false;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}

const char* StandardInputState(unsigned ms) {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  const DWORD end = ::GetTickCount() + ms;
  do {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr)) return "closed";
    if (waiting > 0) return "data";
    ::Sleep(10);
  } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
  return "silent";
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return ::_wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

}  // namespace scripted
