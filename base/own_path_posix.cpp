// The running program's own path on Linux, from /proc/self/exe.
#include <unistd.h>

#include <climits>
#include <vector>

#include "base/own_path.h"

Text OwnExecutablePath() {
  // Links resolved: an installed program started through bin/ finds the
  // files laid beside its real self.
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return Text();
    if (static_cast<size_t>(n) < buffer.size()) return Utf8ToUtf16(std::string_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}
