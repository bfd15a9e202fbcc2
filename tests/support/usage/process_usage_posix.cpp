#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

#include "support/usage/process_usage.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes handed out (its public interface;
// GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace usage {

long OpenHandleCount() {
  long count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++count;
  }
  return count;
}

MemoryUse MemoryInUse() {
  MemoryUse use;
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident memory
  // grows without a leak; its allocator counts what is handed out.
  use.resident = -1;
  use.heap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  use.resident = static_cast<long long>(resident) * ::sysconf(_SC_PAGESIZE);
  const struct mallinfo2 info = ::mallinfo2();
  use.heap = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
  return use;
}

}  // namespace usage
