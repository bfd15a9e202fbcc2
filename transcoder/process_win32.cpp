// The transcoder process on Windows: CreatePipe for the output (standard
// output and standard error together) and for an input that never receives
// anything, CreateProcessW with the command line exactly as built, hidden, at
// normal priority. The tool runs in a job object of its own from its creation
// on, so that ending it, or the program, ends what it started.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/unique_handle_win32.h"
#include "base/wide_win32.h"
#include "transcoder/child_process_win32.h"
#include "transcoder/pipe_text.h"
#include "transcoder/process.h"

namespace transcoder {
namespace {

// How long End waits for an ended process to be gone.
constexpr DWORD kEndWaitMs = 2000;

// The program's end of the output pipe. The waiting count of a pipe comes
// from PeekNamedPipe: GetFileSize is no supported call on a pipe and a
// blocking ReadFile on an empty pipe would wait for the tool's next write, or
// for ever.
class PipeEnd : public PipeBytes {
 public:
  explicit PipeEnd(HANDLE pipe) : pipe_(pipe) {}
  size_t Waiting() override {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr)) return 0;
    return waiting;
  }
  size_t Read(char* into, size_t size) override {
    DWORD got = 0;
    ::ReadFile(pipe_, into, static_cast<DWORD>(size), &got, nullptr);
    return got;
  }

 private:
  HANDLE pipe_;
};

// The tool's console writes the OEM code page. In a double-byte code page a
// lead byte at the end of a chunk waits for its trail byte in the next one.
class OemDecoder : public ConsoleDecoder {
 public:
  OemDecoder() {
    CPINFO info;
    double_byte_ = ::GetCPInfo(CP_OEMCP, &info) && info.MaxCharSize > 1;
  }

  void Append(std::string_view bytes, bool endsText, std::u16string& text) override {
    pending_.append(bytes);
    size_t keep = 0;
    if (double_byte_ && !endsText) {
      for (size_t i = 0; i < pending_.size(); ++i) {
        if (::IsDBCSLeadByteEx(CP_OEMCP, static_cast<BYTE>(pending_[i]))) {
          if (i + 1 == pending_.size()) keep = 1;
          ++i;
        }
      }
    }
    const size_t length = pending_.size() - keep;
    text += FromWide(WidenBytes(std::string_view(pending_).substr(0, length), CP_OEMCP));
    pending_.erase(0, length);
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
    PipeEnd pipe(out_read_.Get());
    return ReadWaitingText(pipe, decoder_, chunkSize);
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
    if (!MakeChildPipe(outRead, outWrite, ChildEnd::kWrite) || !MakeChildPipe(inWrite, inRead, ChildEnd::kRead))
      return nullptr;

    // The tool is in the job from its creation on, and anything it starts
    // belongs to the job too. A job that cannot be made leaves ending to
    // TerminateProcess alone.
    UniqueHandle job = MakeKillOnCloseJob();
    UniqueHandle process = StartHidden(ToWide(command.text), inRead.Get(), outWrite.Get(), &security, job.Get());
    if (!process.Valid()) return nullptr;

    // The tool holds its own copies now; ours would only keep the pipe open.
    outWrite.Reset();
    inRead.Reset();
    return std::make_unique<Win32Process>(std::move(process), std::move(job), std::move(outRead), std::move(inWrite));
  }
};

}  // namespace

std::unique_ptr<TTranscoderLauncher> MakeNativeLauncher() { return std::make_unique<Win32Launcher>(); }

}  // namespace transcoder
