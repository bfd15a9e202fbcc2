// The owner of one Win32 kernel HANDLE. Handles never appear in shared
// headers.
#pragma once

#include <windows.h>

#include "base/owner.h"

struct HandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  // Some calls give INVALID_HANDLE_VALUE for "none", others nullptr.
  static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { ::CloseHandle(h); }
};

using UniqueHandle = Owner<HandleTraits>;
