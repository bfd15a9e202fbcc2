// Running a command line from the Windows front tests, as the program starts
// the tool: output and errors on one pipe, no window.
#pragma once

#include <string>

namespace fronttest {

struct Ran {
  int exitCode = -1;
  std::string output;
};

// Runs `commandLine` and ends it if it is still running after two minutes.
// What it started ends with it: the front keeps the FFmpeg it starts in a
// kill-on-close job of its own.
Ran RunCommandLine(const std::wstring& commandLine);

}  // namespace fronttest
