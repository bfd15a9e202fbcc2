// A folder of its own for one test: made new under the system's temporary
// folder (never one that existed, whatever an earlier run left behind) and
// removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace testfiles {

class TempFolder {
 public:
  // `prefix` starts the folder's name ("fw-proc"); a random part follows.
  explicit TempFolder(const std::string& prefix = "fw-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& utf8Name) const {
    return path_ / std::filesystem::u8path(utf8Name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testfiles
