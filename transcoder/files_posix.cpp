// The real file system on POSIX. Paths arrive as UTF-16 and are handed to the
// system as UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "base/unique_fd_posix.h"
#include "transcoder/files.h"

namespace transcoder {
namespace {

std::string Native(const std::u16string& path) { return Utf16ToUtf8(path); }

// The code comes in as a copy taken at the call, since building the message may itself change
// errno.
[[noreturn]] void RaiseInOut(const char* what, const std::u16string& path, int error) {
  throw EInOutError(std::string(what) + " \"" + Native(path) + "\". " + std::strerror(error));
}

class PosixFileSystem : public TFileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    struct stat st;
    // stat follows symbolic links: a link to a folder is no file, and a dangling link does not
    // exist. Devices and named pipes count as files.
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const std::u16string& path) override {
    struct stat st;
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  uint64_t FileSizeOf(const std::u16string& path) override {
    UniqueFd fd(::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) RaiseInOut("Cannot open file", path, errno);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) RaiseInOut("Cannot take the size of file", path, errno);
    // POSIX lets a folder be opened read-only, so open alone does not turn one away.
    if (S_ISDIR(st.st_mode)) RaiseInOut("Cannot take the size of file", path, EISDIR);
    // Released first, so that the destructor does not close the same number again after it may
    // have been reused.
    if (::close(fd.Release()) != 0) RaiseInOut("Cannot close file", path, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void DeleteFile(const std::u16string& path) override { ::unlink(Native(path).c_str()); }

  std::optional<std::vector<uint8_t>> ReadBlock(const std::u16string& path, uint64_t offset, uint32_t size) override {
    UniqueFd fd(::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) return std::nullopt;
    // A size of 0 skips the loop and gives an empty block, which differs from nothing.
    std::vector<uint8_t> block(size);
    size_t done = 0;
    while (done < size) {
      // A short read is carried on from where it stopped: for 100 bytes at offset 1000, a read
      // that gives 60 is followed by one for 40 at 1060.
      const ssize_t got = ::pread(fd.Get(), block.data() + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;  // an error, or the file ends before the block does
      done += static_cast<size_t>(got);
    }
    return block;
  }
};

}  // namespace

std::unique_ptr<TFileSystem> MakeNativeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace transcoder
