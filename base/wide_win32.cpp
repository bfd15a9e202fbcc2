// Byte text and the wide API: conversions through a code page (see
// wide_win32.h).
#include "base/wide_win32.h"

// Converts between byte text and wide text in two system calls: the first has no output buffer and
// returns the length needed, the second fills a string of that length. Empty input returns early
// because the system calls treat a length of 0 as an error.
std::wstring WidenBytes(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), length, out.data(), n);
  return out;
}

std::string NarrowWide(std::wstring_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The length is passed explicitly, so no terminating null is counted or written.
  const int n = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}
