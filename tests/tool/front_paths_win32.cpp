/*
 * Both paths are built on the folder of the running executable, whatever the current directory is.
 */
#include <windows.h>

#include "front_paths.h"

namespace fronttest {
namespace {

std::u16string SelfFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  // wchar_t is 16 bits on Windows, so the UTF-16 units carry over unconverted.
  std::u16string self(reinterpret_cast<const char16_t*>(path), n);
  return self.substr(0, self.find_last_of(u"\\/") + 1);
}

}  // namespace

std::u16string BuiltFront() { return SelfFolder() + u"Flickwright.dll"; }
std::u16string BuiltScriptedTranscoder() { return SelfFolder() + u"scripted_transcoder.exe"; }

}  // namespace fronttest
