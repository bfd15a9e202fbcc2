/*
 * Both paths start from the running executable's folder, so the working directory does not matter.
 */
#include <limits.h>
#include <unistd.h>

#include "front_paths.h"
#include "base/text.h"

namespace fronttest {
namespace {

std::string SelfFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and returns -1 on failure; the path then becomes empty, and npos +
  // 1 wraps to 0 below.
  path.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::u16string BuiltFront() { return Utf8ToUtf16(SelfFolder() + "Flickwright.dll"); }
std::u16string BuiltScriptedTranscoder() { return Utf8ToUtf16(SelfFolder() + "scripted_transcoder"); }

}  // namespace fronttest
