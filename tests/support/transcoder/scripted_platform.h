// What the scripted transcoder needs from its platform. One implementation per
// platform: scripted_platform_posix.cpp, scripted_platform_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/own_path.h"
#include "base/text.h"

namespace scripted {

// The program's arguments as UTF-8, the program's own name first.
std::vector<std::string> Arguments(int argc, char** argv);
// How the program was started, as the record keeps it: the argument vector
// on POSIX; on Windows the one command line exactly as the starter gave it.
std::vector<std::string> StartedAs(const std::vector<std::string>& args);
// Full path of this executable (UTF-8).
inline std::string SelfPath() { return Utf16ToUtf8(OwnExecutablePath()); }
// An environment variable (UTF-8), empty when not set.
std::string Environment(const char* name);
// Writes bytes to standard output unchanged; false once nobody reads.
bool WriteOut(const char* data, std::size_t size);
// UTF-8 text in the console code page: the OEM code page on Windows, UTF-8
// elsewhere.
std::string ConsoleBytes(const std::string& utf8);
void SleepMs(unsigned ms);
unsigned long ProcessId();
// Starts this program again with the given arguments; it shares our console
// output and our process group (or job). Returns once `ready` holds (true),
// or false when the copy could not start or ended before that: what the
// caller goes on to do may count on the copy having got that far, however
// slowly a busy machine starts it.
bool StartSelf(const std::vector<std::string>& args, const std::function<bool()>& ready);
// What standard input shows within `ms`: "silent" (nothing arrives and it
// stays open), "closed" (it ended) or "data".
const char* StandardInputState(unsigned ms);
// Opens a file by a UTF-8 name for the standard library.
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace scripted
