// What this process holds: open descriptors or handles, and memory. Shared by
// the leak tests and the benchmarks (process_usage_posix.cpp,
// process_usage_win32.cpp).
#pragma once

namespace usage {

// Open descriptors (POSIX) or handles (Windows) of this process.
long OpenHandleCount();
// This process's memory: resident bytes (the working set on Windows), and
// the bytes its C library's heap has handed out and not taken back. Resident
// is -1 where it says nothing about leaks (under AddressSanitizer).
struct MemoryUse {
  long long resident = 0;
  long long heap = 0;
};
MemoryUse MemoryInUse();

}  // namespace usage
