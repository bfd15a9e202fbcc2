// The front's platform layer on Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "base/own_path.h"
#include "base/unique_handle_win32.h"
#include "base/utf8_tail.h"
#include "base/wide_win32.h"
#include "front/platform.h"
#include "front/windows_command_line.h"
#include "transcoder/child_process_win32.h"

namespace front {
namespace {

void WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return;  // nobody reads any more
    }
    bytes.remove_prefix(written);
  }
}

// Text that ended inside a UTF-8 sequence, kept for the next piece.
std::string& PendingOutput() {
  static std::string pending;
  return pending;
}

}  // namespace

const SearchRules kPlatformSearch = kWindowsSearch;

std::vector<std::string> CommandArguments(int, char**) {
  std::vector<std::string> args = SplitWindowsCommandLine(NarrowWide(GetCommandLineW()));
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::string OwnFolder() {
  const Text path = OwnExecutablePath();
  const size_t slash = path.find_last_of(u"\\/");
  return slash == Text::npos ? std::string() : Utf16ToUtf8(TextView(path).substr(0, slash + 1));
}

std::string PathVariable() {
  const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"PATH", value.data(), n);
  value.resize(got < n ? got : 0);
  return NarrowWide(value);
}

Machine NativeMachine() {
  // IsWow64Process2 (Windows 10 1511 on) tells the system's own machine,
  // also to a 32-bit program under WOW64 on ARM; earlier Windows has no ARM
  // version, and GetNativeSystemInfo says x64 or x86.
  using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  const auto isWow64Process2 = reinterpret_cast<IsWow64Process2Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process2")));
  USHORT processMachine = 0, nativeMachine = 0;
  if (isWow64Process2 && isWow64Process2(GetCurrentProcess(), &processMachine, &nativeMachine)) {
    switch (nativeMachine) {
      case IMAGE_FILE_MACHINE_AMD64:
        return Machine::kX64;
      case IMAGE_FILE_MACHINE_ARM64:
        return Machine::kArm64;
      case IMAGE_FILE_MACHINE_I386:
        return Machine::kX86;
      default:
        return Machine::kOther;
    }
  }
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return Machine::kX64;
    case PROCESSOR_ARCHITECTURE_INTEL:
      return Machine::kX86;
    default:
      return Machine::kOther;
  }
}

bool IsProgram(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidenBytes(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidenBytes(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidenBytes(path).c_str()) != 0; }

std::optional<int> RunFfmpeg(const std::string& program, const std::vector<std::string>& args, TextSink& sink) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle readEnd, writeEnd;
  if (!transcoder::MakeChildPipe(readEnd, writeEnd, transcoder::ChildEnd::kWrite)) return std::nullopt;
  UniqueHandle nullInput(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  if (!nullInput.Valid()) return std::nullopt;

  // Closing the job's last handle ends every process in it: the front holds
  // that handle alone, so FFmpeg ends with the front however it is ended.
  UniqueHandle job = transcoder::MakeKillOnCloseJob();

  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  const std::wstring commandLine = WidenBytes(JoinWindowsCommandLine(all));
  const std::wstring applicationName = WidenBytes(program);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullInput.Get();
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION info{};
  // FFmpeg is in the job from its creation on: the front may be ended at any
  // moment, even while it is starting FFmpeg.
  if (!transcoder::CreateChild(applicationName.c_str(), commandLine, nullptr,
                               CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, startup, info, job.Get())) {
    return std::nullopt;
  }
  UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);  // never used
  writeEnd.Reset();
  nullInput.Reset();

  // Anonymous pipes cannot be waited on: poll for waiting bytes, so that a
  // quiet stretch can be noticed and a kept-back token let go.
  char buffer[4096];
  DWORD quietMs = 0;
  bool idleSent = false;
  while (true) {
    // The pipe's end alone does not say that FFmpeg is done: under Wine the
    // console host started for it inherits the pipe's write end and can
    // outlive it. FFmpeg's end, seen before a look that finds the pipe empty,
    // means that everything it wrote has been read.
    const bool ended = WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
    DWORD waiting = 0;
    if (!PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &waiting, nullptr)) break;
    if (waiting == 0) {
      if (ended) break;
      Sleep(10);
      quietMs += 10;
      if (quietMs >= static_cast<DWORD>(kIdleMilliseconds) && !idleSent) {
        sink.Idle();
        idleSent = true;
      }
      continue;
    }
    DWORD got = 0;
    const DWORD want = waiting < sizeof buffer ? waiting : static_cast<DWORD>(sizeof buffer);
    if (!ReadFile(readEnd.Get(), buffer, want, &got, nullptr) || got == 0) break;
    sink.Text(std::string_view(buffer, got));
    quietMs = 0;
    idleSent = false;
  }
  WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.Get(), &code);
  return static_cast<int>(code);
}

// The program reads the front's console in the OEM code page; FFmpeg writes
// UTF-8. Characters the OEM code page lacks become the code page's default.
void WriteOutput(std::string_view utf8) {
  std::string& pending = PendingOutput();
  pending.append(utf8.data(), utf8.size());
  const size_t complete = CompleteUtf8Length(pending);
  const std::string oem = NarrowWide(WidenBytes(std::string_view(pending).substr(0, complete)), CP_OEMCP);
  pending.erase(0, complete);
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), oem);
}

void FinishOutput() {
  std::string& pending = PendingOutput();
  const std::string oem = NarrowWide(WidenBytes(pending), CP_OEMCP);
  pending.clear();
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), oem);
}

void WriteMessage(std::string_view utf8) {
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), NarrowWide(WidenBytes(utf8), CP_OEMCP));
}

}  // namespace front
