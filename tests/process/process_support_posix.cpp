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

PathRules NativePaths() { return kPosixPaths; }

std::shared_ptr<void> HoldExclusively(const fs::path&) { return nullptr; }

}  // namespace proctest
