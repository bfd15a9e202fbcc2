// Text at the Win32 edge. wchar_t is UTF-16 on Windows, so Text and the wide
// API meet without conversion; byte text (UTF-8, a code page such as the
// console's OEM one) is converted here and nowhere else.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/text.h"

inline std::wstring ToWide(TextView text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is UTF-16 on Windows");
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline Text FromWide(std::wstring_view text) {
  return Text(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// Bytes in a code page (CP_UTF8, CP_OEMCP, CP_ACP...) to wide text and back.
// The system replaces what does not convert.
std::wstring WidenBytes(std::string_view bytes, UINT codePage = CP_UTF8);
std::string NarrowWide(std::wstring_view text, UINT codePage = CP_UTF8);
