// A test's folder of its own (see temp_folder.h).
#include "temp_folder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testfiles {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  // The name is random, not the process id: a system may hand the same small
  // ids out again, and a folder a killed run left behind must not be reused.
  // create_directory says whether it made the folder, so a name that exists
  // already is never taken.
  std::random_device device;
  std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device() ^
                         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path temp = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "-%016llx", static_cast<unsigned long long>(random()));
    const fs::path candidate = temp / fs::u8path(prefix + name);
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no new folder could be made in " + temp.u8string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace testfiles
