// The real file system on Windows. Paths are UTF-16 already, as the wide API
// takes them.
#include <windows.h>

#include <string>

#include "base/text.h"
#include "base/unique_handle_win32.h"
#include "base/unique_local_win32.h"
#include "transcoder/files.h"

namespace transcoder {
namespace {

// wchar_t is 16 bits wide on Windows, so the units match. The pointer looks into the caller's
// string and holds only while that string lives unchanged.
const wchar_t* Wide(const std::u16string& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

// The system's text for an error code, as UTF-8 (what the error box decodes).
std::string SystemMessage(DWORD error) {
  LocalOwner<wchar_t*> buffer;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through this argument, hence the cast of a pointer to a pointer. The length it returns leaves
  // out the closing zero.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(buffer.Put()), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer) text.assign(reinterpret_cast<const char16_t*>(buffer.Get()), length);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  // A code the system has no text for still gives a readable message: 12345 becomes "System error
  // 12345."
  if (text.empty()) return "System error " + std::to_string(error) + ".";
  return Utf16ToUtf8(text);
}

[[noreturn]] void RaiseInOut(const char* what, const std::u16string& path, DWORD error) {
  throw EInOutError(std::string(what) + " \"" + Utf16ToUtf8(path) + "\". " + SystemMessage(error));
}

// Read-only, and others may go on reading and writing it meanwhile.
UniqueHandle OpenForReading(const std::u16string& path) {
  // Deletion is not shared, so nobody can delete or rename the file while this handle is open. A
  // folder cannot be opened this way, so FileSizeOf raises its open error for one.
  return UniqueHandle(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD AttributesOf(const std::u16string& path) {
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesW(Wide(path));
}

class Win32FileSystem : public TFileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    const DWORD attributes = AttributesOf(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it is ruled out before
    // that bit is looked at. Without this, DirectoryExists would take a missing path for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirectoryExists(const std::u16string& path) override {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  uint64_t FileSizeOf(const std::u16string& path) override {
    UniqueHandle file = OpenForReading(path);
    if (!file.Valid()) RaiseInOut("Cannot open file", path, ::GetLastError());
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size)) RaiseInOut("Cannot take the size of file", path, ::GetLastError());
    // Ownership is given up before closing, so a failed close can be reported and the destructor
    // does not close the handle a second time.
    if (!::CloseHandle(file.Release())) RaiseInOut("Cannot close file", path, ::GetLastError());
    return static_cast<uint64_t>(size.QuadPart);
  }

  void DeleteFile(const std::u16string& path) override { ::DeleteFileW(Wide(path)); }

  std::optional<std::vector<uint8_t>> ReadBlock(const std::u16string& path, uint64_t offset, uint32_t size) override {
    UniqueHandle file = OpenForReading(path);
    if (!file.Valid()) return std::nullopt;
    LARGE_INTEGER position;
    // The system takes a signed position: an offset of 2^63 or more turns negative, the move fails
    // and the caller gets nothing. A position past the end is accepted here and shows up as a read
    // of 0 bytes below.
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN)) return std::nullopt;
    std::vector<uint8_t> block(size);
    DWORD done = 0;
    while (done < size) {
      DWORD got = 0;
      if (!::ReadFile(file.Get(), block.data() + done, size - done, &got, nullptr) || got == 0)
        return std::nullopt;  // an error, or the file ends before the block does
      // A partial read moves the file position along with it, so the next one needs no new offset.
      done += got;
    }
    return block;
  }
};

}  // namespace

std::unique_ptr<TFileSystem> MakeNativeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace transcoder
