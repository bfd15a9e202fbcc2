// Files of the tests and benchmarks on disk (see beside_self.h).
#include "support/beside_self.h"

#include <fstream>
#include <iterator>

#include "base/own_path.h"

#ifndef FW_EXECUTABLE_SUFFIX
#error "the build names the platform's executable suffix"
#endif

namespace testfiles {

fs::path SelfDirectory() { return fs::path(OwnExecutablePath()).parent_path(); }

fs::path ProgramBesideSelf(const std::string& name) { return SelfDirectory() / (name + FW_EXECUTABLE_SUFFIX); }

// Binary mode keeps the bytes as given; in text mode Windows would write each line feed as two
// bytes. A file already there is emptied first.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const fs::path& path) {
  // If the open fails, the iterator starts at its end and the string is empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testfiles
