// What the front needs from its platform: its arguments, where it lives,
// PATH, the machine, starting FFmpeg and reading its console, and writing to its own.
// platform_posix.cpp and platform_win32.cpp implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/ffmpeg_search.h"

namespace front {

// The platform's rules for finding FFmpeg.
extern const SearchRules kPlatformSearch;

// The front's own arguments after its name, as UTF-8. On Windows they are
// split from the whole command line, so that names outside the ANSI code page
// stay intact.
std::vector<std::string> CommandArguments(int argc, char** argv);

// Folder of the front's executable, or empty when it cannot be told.
std::string OwnFolder();

// The PATH variable, or empty.
std::string PathVariable();

// The architecture the system runs natively (kOther where the front has no
// use for it).
Machine NativeMachine();

// True for an existing file that can be started.
bool IsProgram(const std::string& path);

// True where anything (a file, a folder) is at `path`.
bool PathExists(const std::string& path);

// Removes the file at `path`; false where it could not.
bool RemoveFile(const std::string& path);

// Receives FFmpeg's console text while it runs.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Text(std::string_view piece) = 0;
  // No text has come for kIdleMilliseconds: a report split across two
  // writes is whole long before that, so a token kept back waits no longer.
  virtual void Idle() = 0;
};

inline constexpr int kIdleMilliseconds = 500;

// Starts `program` with `args` (no shell), its standard output and error on
// one pipe and its standard input empty, and hands its text to `sink` until
// the pipe ends. FFmpeg is tied to the front: it ends when the front is ended
// by force. Gives FFmpeg's exit code, or nothing when it could not be started.
std::optional<int> RunFfmpeg(const std::string& program, const std::vector<std::string>& args, TextSink& sink);

// Writes FFmpeg's (UTF-8) text to the front's standard output at once, in the
// encoding the platform's console reads. FinishOutput writes what a split
// character kept back.
void WriteOutput(std::string_view utf8);
void FinishOutput();

// A message of the front's own, on its standard error.
void WriteMessage(std::string_view utf8);

}  // namespace front
