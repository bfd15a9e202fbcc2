// Starting a child with its console on a pipe, on Windows (see
// child_process_win32.h).
#include "transcoder/child_process_win32.h"

#include <cstring>
#include <vector>

namespace transcoder {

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

namespace {

// PROC_THREAD_ATTRIBUTE_JOB_LIST, which MinGW's headers may lack.
const DWORD_PTR kJobListAttribute = ProcThreadAttributeValue(13, FALSE, TRUE, FALSE);

// An attribute list naming one job, for a child created inside it.
class JobList {
 public:
  explicit JobList(HANDLE job) : job_(job) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    // Fails on systems that do not know the attribute (before Windows 10).
    ready_ = ::UpdateProcThreadAttribute(list_, 0, kJobListAttribute, &job_, sizeof job_, nullptr, nullptr) != 0;
  }
  ~JobList() {
    if (list_) ::DeleteProcThreadAttributeList(list_);
  }
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return ready_ ? list_ : nullptr; }

 private:
  HANDLE job_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

bool CreateOnce(const wchar_t* application, const std::wstring& commandLine, SECURITY_ATTRIBUTES* attributes,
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

}  // namespace

bool CreateChild(const wchar_t* application, const std::wstring& commandLine, SECURITY_ATTRIBUTES* attributes,
                 DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& info, HANDLE job) {
  if (!job) return CreateOnce(application, commandLine, attributes, flags, startup, info);

  const JobList jobs(job);
  if (jobs.Get()) {
    STARTUPINFOEXW extended;
    std::memset(&extended, 0, sizeof extended);
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = jobs.Get();
    if (CreateOnce(application, commandLine, attributes, flags | EXTENDED_STARTUPINFO_PRESENT, extended.StartupInfo,
                   info))
      return true;
    // A system that takes the list but cannot honour it (a caller in a job
    // that forbids nesting) refuses the start: the older way below may still
    // succeed, with the child in the caller's job.
  }

  // No job list here: the child cannot run before it is in the job, but
  // between its creation and its placement it is outside it. A job that
  // cannot be joined leaves the child in the caller's job, if any.
  if (!CreateOnce(application, commandLine, attributes, flags | CREATE_SUSPENDED, startup, info)) return false;
  ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  return true;
}

UniqueHandle StartHidden(const std::wstring& commandLine, HANDLE input, HANDLE output, SECURITY_ATTRIBUTES* attributes,
                         HANDLE job) {
  STARTUPINFOW startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION info;
  if (!CreateChild(nullptr, commandLine, attributes, NORMAL_PRIORITY_CLASS, startup, info, job)) return {};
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

}  // namespace transcoder
