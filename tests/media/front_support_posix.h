// Running programs from the front's Linux tests: the front itself, ffmpeg to
// make clips, ffprobe to check what came out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/unique_fd_posix.h"
#include "support/wait_until.h"

namespace fronttest {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;      // 128 + signal when a signal ended it
  std::string output;     // standard output and standard error, as they came
  double cpuSeconds = 0;  // user + system time of it and what it waited for
};

// Runs argv[0] (looked up on PATH when it has no slash) without a shell, with
// `env` set on top of this process's environment (an empty value unsets),
// standard input empty, and waits for it.
RunResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

// A program left running, in a process group of its own.
class Running {
 public:
  explicit Running(const std::vector<std::string>& argv);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  pid_t Pid() const { return pid_; }
  // Reads what has come so far into Output(); false once the pipe has ended.
  bool Pump();
  const std::string& Output() const { return output_; }
  // Exit code once ended (reaps it).
  int Wait();

 private:
  pid_t pid_ = -1;
  UniqueFd fd_;
  bool reaped_ = false;
  std::string output_;
};

// Processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid);
// True when no process with this id runs (a zombie counts as ended).
bool ProcessEnded(pid_t pid);

using testwait::WaitUntil;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& utf8Name) const { return path_ / fs::u8path(utf8Name); }

 private:
  fs::path path_;
};

// Streams of a media file as ffprobe reads them.
struct ProbedStream {
  std::string type;  // "video", "audio"
  std::string codec;
  std::string tag;
  int width = 0;
  int height = 0;
  int channels = 0;
};
struct Probed {
  std::string format;   // ffprobe's format_name
  std::string brand;    // an MP4 file's major brand
  double duration = 0;  // seconds
  std::vector<ProbedStream> streams;
  const ProbedStream* First(const std::string& type) const;
  size_t Count(const std::string& type) const;
};
Probed ProbeFile(const fs::path& file);

}  // namespace fronttest
