// The owner of memory the system allocated for us with LocalAlloc (what
// FormatMessage and CommandLineToArgvW hand back), released with LocalFree.
#pragma once

#include <windows.h>

#include "base/owner.h"

namespace fw {

struct LocalMemoryTraits {
  using Type = HLOCAL;
  static HLOCAL Invalid() { return nullptr; }
  static bool Valid(HLOCAL memory) { return memory != nullptr; }
  static void Release(HLOCAL memory) { ::LocalFree(memory); }
};

using UniqueLocal = Owner<LocalMemoryTraits>;

}  // namespace fw
