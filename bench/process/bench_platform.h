// What the benchmark needs from its platform (bench_platform_posix.cpp,
// bench_platform_win32.cpp).
#pragma once

#include "base/text.h"
#include "transcoder/process.h"

namespace bench {

// CPU time this process has used so far (user + system), in seconds.
double CpuSeconds();
// Runs a command with standard output and error on the null device and waits
// for its end; false when it did not start.
bool RunToNullDevice(const transcoder::TCommandLine& command);
// The platform's folder rules.
PathRules NativePaths();

}  // namespace bench
