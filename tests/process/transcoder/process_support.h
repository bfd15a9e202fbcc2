// Shared pieces of the process tests: where the scripted transcoder is, a
// throwaway folder, command lines in both forms, polling, and the platform's
// own view of processes and open handles.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "support/beside_self.h"
#include "support/temp_folder.h"
#include "support/usage/process_usage.h"
#include "support/wait_until.h"
#include "transcoder/process.h"

namespace fs = std::filesystem;

namespace proctest {

// --- per platform (process_support_posix.cpp / process_support_win32.cpp) ---
// Starts a program plainly, outside the launcher: no process group or job of
// ours holds it. Gives its process id, 0 when it did not start.
unsigned long StartProgram(const fs::path& program, const std::vector<std::string>& args);
// Kills a process outright, as a kill from outside does (SIGKILL,
// TerminateProcess), and waits until it has ended.
void KillOutright(unsigned long pid);
using usage::MemoryInUse;
using usage::MemoryUse;
using usage::OpenHandleCount;
// True once the process with this id has ended (a zombie counts as ended).
bool ProcessGone(unsigned long pid);
void SetEnvironment(const char* name, const std::string& value);  // empty unsets
// The system's last error (errno, GetLastError) as its number and text, for
// the message of a start that failed.
std::string LastSystemError();
// A command line in both forms: `text` quotes every piece, `args` keeps them.
transcoder::TCommandLine MakeCommand(const std::vector<std::u16string>& pieces);
// The folder rules of this platform.
PathRules NativePaths();
// Holds the file open so that nobody else may open it while the result lives;
// nothing where the platform has no such opening (POSIX).
std::shared_ptr<void> HoldExclusively(const fs::path& path);

// --- shared (process_support.cpp) ---
// The scripted transcoder and the tool holder (tool_holder.cpp), laid beside
// the tests by the build.
inline fs::path ScriptedTranscoder() { return testfiles::ProgramBesideSelf("scripted_transcoder"); }
inline fs::path ToolHolder() { return testfiles::ProgramBesideSelf("tool_holder"); }

using testfiles::ReadFile;
using testfiles::TempFolder;
using testfiles::WriteFile;
inline std::u16string U16(const fs::path& p) { return p.u16string(); }

using testwait::WaitUntil;

// Starts the scripted transcoder with a script given as text.
std::unique_ptr<transcoder::TTranscoderProcess> StartScripted(transcoder::TTranscoderLauncher& launcher,
                                                              const TempFolder& folder, const std::string& script,
                                                              std::vector<std::u16string> extraArgs = {});

// Everything the pass writes until it has ended and nothing more waits, read
// in `chunkSize` chunks with a short pause between calls.
std::u16string DrainUntilEnded(transcoder::TTranscoderProcess& process, uint32_t chunkSize = 4096,
                               std::chrono::milliseconds limit = std::chrono::seconds(120));

// The process id the scripted transcoder's child wrote to `pidFile`.
unsigned long WaitForChildId(const fs::path& pidFile);

}  // namespace proctest
