// The transcoder process on Windows: CreatePipe for the output (standard
// output and standard error together) and for an input that never receives
// anything, CreateProcessW with the command line exactly as built, hidden, at
// normal priority. The tool is placed in a job object so that ending it ends
// what it started.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "transcoder/process.h"
#include "base/unique_handle_win32.h"

namespace {

using fw::UniqueHandle;

// Upper bound of what one ReadPipeText call takes in, so that a tool that
// floods its console cannot hold the user-interface thread in one tick.
constexpr DWORD kMaxBytesPerCall = DWORD{1} << 20;

// How long End waits for an ended process to be gone.
constexpr DWORD kEndWaitMs = 2000;

// Decodes OEM code page text to UTF-16. In a double-byte code page a lead
// byte at the end of a chunk waits for its trail byte in the next one.
class OemDecoder {
 public:
  OemDecoder() {
    CPINFO info;
    double_byte_ = ::GetCPInfo(CP_OEMCP, &info) && info.MaxCharSize > 1;
  }

  void Append(const char* data, size_t size, bool endsText, std::u16string& text) {
    pending_.append(data, size);
    size_t keep = 0;
    if (double_byte_ && !endsText) {
      for (size_t i = 0; i < pending_.size(); ++i) {
        if (::IsDBCSLeadByteEx(CP_OEMCP, static_cast<BYTE>(pending_[i]))) {
          if (i + 1 == pending_.size()) keep = 1;
          ++i;
        }
      }
    }
    const int length = static_cast<int>(pending_.size() - keep);
    if (length > 0) {
      const int wide = ::MultiByteToWideChar(CP_OEMCP, 0, pending_.data(), length, nullptr, 0);
      if (wide > 0) {
        const size_t at = text.size();
        text.resize(at + static_cast<size_t>(wide));
        ::MultiByteToWideChar(CP_OEMCP, 0, pending_.data(), length, reinterpret_cast<wchar_t*>(&text[at]), wide);
      }
    }
    pending_.erase(0, static_cast<size_t>(length));
  }

 private:
  bool double_byte_ = false;
  std::string pending_;
};

class Win32Process : public TTranscoderProcess {
 public:
  Win32Process(UniqueHandle process, UniqueHandle job, UniqueHandle outRead, UniqueHandle inWrite)
      : process_(std::move(process)),
        job_(std::move(job)),
        out_read_(std::move(outRead)),
        in_write_(std::move(inWrite)) {}

  // Closing the job ends whatever the tool left running in it.
  ~Win32Process() override = default;

  std::u16string ReadPipeText(uint32_t chunkSize) override {
    std::u16string text;
    if (chunkSize == 0) return text;
    std::vector<char> buffer;  // made only once something waits
    DWORD total = 0;
    while (total < kMaxBytesPerCall) {
      // The waiting count of a pipe comes from PeekNamedPipe: GetFileSize is
      // no supported call on a pipe and a blocking ReadFile on an empty pipe
      // would wait for the tool's next write, or for ever.
      DWORD waiting = 0;
      if (!::PeekNamedPipe(out_read_.Get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) break;
      if (buffer.empty()) buffer.resize(size_t{chunkSize} + 1);
      const DWORD ask = std::min<DWORD>(chunkSize, waiting);
      DWORD got = 0;
      ::ReadFile(out_read_.Get(), buffer.data(), ask, &got, nullptr);
      if (got == 0) break;
      total += got;
      const void* zero = std::memchr(buffer.data(), 0, got);
      const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer.data()) : got;
      decoder_.Append(buffer.data(), length, zero != nullptr, text);
    }
    return text;
  }

  TProcessStatus Status() override {
    DWORD code = 0;
    if (!::GetExitCodeProcess(process_.Get(), &code)) return {};
    if (code == STILL_ACTIVE) return {true, std::nullopt};
    return {false, static_cast<int>(code)};
  }

  void End() override {
    ::TerminateProcess(process_.Get(), 0);
    if (job_.Valid()) ::TerminateJobObject(job_.Get(), 0);
    // Termination completes asynchronously; a short wait lets the next state
    // query read the end, and the next pass start after it, as on POSIX.
    ::WaitForSingleObject(process_.Get(), kEndWaitMs);
  }

 private:
  UniqueHandle process_;
  UniqueHandle job_;
  UniqueHandle out_read_;
  // Held open and never written: the tool's standard input stays silent
  // without ever reading as ended.
  UniqueHandle in_write_;
  OemDecoder decoder_;
};

// A job object that ends its processes when its last handle closes.
UniqueHandle MakeKillOnCloseJob() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
  std::memset(&limits, 0, sizeof limits);
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
  return job;
}

class Win32Launcher : public TTranscoderLauncher {
 public:
  std::unique_ptr<TTranscoderProcess> Start(const TCommandLine& command) override {
    if (command.Empty()) return nullptr;

    SECURITY_ATTRIBUTES security;
    std::memset(&security, 0, sizeof security);
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = TRUE;

    UniqueHandle outRead, outWrite, inRead, inWrite;
    ::CreatePipe(outRead.Put(), outWrite.Put(), &security, 0);
    ::CreatePipe(inRead.Put(), inWrite.Put(), &security, 0);
    // Our own ends stay ours: a tool that inherited them would keep the pipes
    // open after we close them, and so would every later pass.
    ::SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = inRead.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = outWrite.Get();

    // CreateProcessW may write into the command line: it gets a copy.
    std::wstring commandLine(command.text.begin(), command.text.end());
    PROCESS_INFORMATION info;
    std::memset(&info, 0, sizeof info);
    if (!::CreateProcessW(nullptr, commandLine.data(), &security, &security, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                          nullptr, &startup, &info))
      return nullptr;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);  // never used: released at once

    // Anything the tool starts from here on belongs to the job too. A job that
    // cannot be made or joined leaves ending to TerminateProcess alone.
    UniqueHandle job = MakeKillOnCloseJob();
    if (job.Valid() && !::AssignProcessToJobObject(job.Get(), process.Get())) job.Reset();

    // The tool holds its own copies now; ours would only keep the pipe open.
    outWrite.Reset();
    inRead.Reset();
    return std::make_unique<Win32Process>(std::move(process), std::move(job), std::move(outRead), std::move(inWrite));
  }
};

}  // namespace

std::unique_ptr<TTranscoderLauncher> MakeNativeLauncher() { return std::make_unique<Win32Launcher>(); }
