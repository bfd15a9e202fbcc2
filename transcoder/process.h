// One pass of the transcoder as a hidden child process whose standard output
// and standard error arrive through one pipe. process_win32.cpp and
// process_posix.cpp implement it; the job holds the interface only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A command line in the two forms the platforms need. Windows starts `text`
// exactly as it stands; POSIX starts `args` without a shell, so that every
// file name reaches the tool as one argument whatever it contains. Both are
// built from the same pieces.
namespace transcoder {

struct TCommandLine {
  std::u16string text;
  std::vector<std::u16string> args;

  bool Empty() const { return text.empty(); }
};

struct TProcessStatus {
  // The state query read "still running".
  bool running = false;
  // Exit code once the process has ended and its code could be read.
  std::optional<int> exitCode;
};

class TTranscoderProcess {
 public:
  virtual ~TTranscoderProcess() = default;

  // The text that waits in the output pipe, or an empty text when nothing
  // waits. Never blocks: reads only what is waiting, in chunks of at most
  // `chunkSize` bytes, and hands back the text of every chunk in order. A zero
  // byte ends its chunk's text.
  virtual std::u16string ReadPipeText(uint32_t chunkSize) = 0;

  // Polls the process. A query that fails reads as "not running, no code".
  virtual TProcessStatus Status() = 0;

  // Ends the process (and what it started) with exit code 0; failures are
  // ignored.
  virtual void End() = 0;
};

class TTranscoderLauncher {
 public:
  virtual ~TTranscoderLauncher() = default;
  // Creates the pipes and starts the command hidden, with standard input on a
  // pipe that never receives anything. Nothing when the start failed.
  virtual std::unique_ptr<TTranscoderProcess> Start(const TCommandLine& command) = 0;
};

// The launcher of the platform.
std::unique_ptr<TTranscoderLauncher> MakeNativeLauncher();

}  // namespace transcoder
