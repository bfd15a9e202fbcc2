#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "process_support.h"

namespace proctest {

fs::path SelfDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

const char* ScriptedTranscoderName() { return "scripted_transcoder"; }

long OpenHandleCount() {
  long count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++count;
  }
  return count;
}

bool ProcessGone(unsigned long pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

void SetEnvironment(const char* name, const std::string& value) {
  if (value.empty())
    ::unsetenv(name);
  else
    ::setenv(name, value.c_str(), 1);
}

TCommandLine MakeCommand(const std::vector<std::u16string>& pieces) {
  TCommandLine command;
  for (const std::u16string& p : pieces) {
    if (!command.text.empty()) command.text += u' ';
    command.text += u'"' + p + u'"';
  }
  command.args = pieces;
  return command;
}

PathRules NativePaths() { return kPosixPaths; }

std::shared_ptr<void> HoldExclusively(const fs::path&) { return nullptr; }

}  // namespace proctest
