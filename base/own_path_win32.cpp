// The running program's own path on Windows, from the loader.
#include <windows.h>

#include <string>

#include "base/own_path.h"

Text OwnExecutablePath() {
  // MAX_PATH is only a first guess: the path may be longer.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return Text();
    if (n < path.size()) return Text(reinterpret_cast<const char16_t*>(path.data()), n);
    path.resize(path.size() * 2);
  }
}
