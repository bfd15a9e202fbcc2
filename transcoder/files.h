// File operations the job needs, behind one interface so that the job can run
// against an in-memory file system in tests. files_win32.cpp and
// files_posix.cpp implement it on the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace transcoder {

// Raised when a file operation that must succeed fails.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  // True only for an existing file, not for a folder.
  virtual bool FileExists(const std::u16string& path) = 0;
  // True only for an existing folder.
  virtual bool DirectoryExists(const std::u16string& path) = 0;
  // Size in bytes; opens the file read-only, sharing it for reading and
  // writing. Raises EInOutError when it cannot be opened or measured.
  virtual uint64_t FileSizeOf(const std::u16string& path) = 0;
  // Deletes a file; the result is not looked at.
  virtual void DeleteFile(const std::u16string& path) = 0;
  // Opens the file read-only and reads exactly `size` bytes at `offset`.
  // Nothing when it cannot be opened or positioned, or holds fewer bytes.
  virtual std::optional<std::vector<uint8_t>> ReadBlock(const std::u16string& path, uint64_t offset, uint32_t size) = 0;
};

// The real file system of the platform.
std::unique_ptr<TFileSystem> MakeNativeFileSystem();

}  // namespace transcoder
