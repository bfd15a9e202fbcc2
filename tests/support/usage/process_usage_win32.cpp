#include <windows.h>
// After windows.h.
#include <malloc.h>
#include <psapi.h>

#include <cstring>

#include "support/usage/process_usage.h"

namespace usage {

long OpenHandleCount() {
  DWORD count = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) return static_cast<long>(count);
  // Wine answers 0: count the handle values that name an open handle
  // instead. Handles are multiples of 4 and handed out lowest first.
  long open = 0;
  for (UINT_PTR value = 4; value < (UINT_PTR{1} << 16); value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
  }
  return open;
}

MemoryUse MemoryInUse() {
  PROCESS_MEMORY_COUNTERS_EX counters;
  std::memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  MemoryUse use;
  use.resident = static_cast<long long>(counters.WorkingSetSize);
  _HEAPINFO entry;
  std::memset(&entry, 0, sizeof entry);
  while (::_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) use.heap += static_cast<long long>(entry._size);
  return use;
}

}  // namespace usage
