// Starting a child with its console on a pipe, on Windows (see
// child_process_win32.h).
#include "transcoder/child_process_win32.h"

#include <cstring>

namespace fw {

bool MakeChildPipe(UniqueHandle& ours, UniqueHandle& childs, ChildEnd childEnd) {
  SECURITY_ATTRIBUTES inherit;
  std::memset(&inherit, 0, sizeof inherit);
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  UniqueHandle readEnd, writeEnd;
  if (!::CreatePipe(readEnd.Put(), writeEnd.Put(), &inherit, 0)) return false;
  if (childEnd == ChildEnd::kRead) {
    ours = std::move(writeEnd);
    childs = std::move(readEnd);
  } else {
    ours = std::move(readEnd);
    childs = std::move(writeEnd);
  }
  return ::SetHandleInformation(ours.Get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

bool CreateChild(const wchar_t* application, const std::wstring& commandLine, SECURITY_ATTRIBUTES* attributes,
                 DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::wstring line = commandLine;
    std::memset(&info, 0, sizeof info);
    if (::CreateProcessW(application, line.data(), attributes, attributes, TRUE, flags, nullptr, nullptr, &startup,
                         &info))
      return true;
    if (::GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  return false;
}

UniqueHandle StartHidden(const std::wstring& commandLine, HANDLE input, HANDLE output,
                         SECURITY_ATTRIBUTES* attributes) {
  STARTUPINFOW startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION info;
  if (!CreateChild(nullptr, commandLine, attributes, NORMAL_PRIORITY_CLASS, startup, info)) return {};
  UniqueHandle thread(info.hThread);  // never used: released at once
  return UniqueHandle(info.hProcess);
}

UniqueHandle MakeKillOnCloseJob() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
  std::memset(&limits, 0, sizeof limits);
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
  return job;
}

}  // namespace fw
