// Text helpers of the job logic. Texts are UTF-16; positions are 1-based and
// count 16-bit code units; 0 means "not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using Text = std::u16string;
using TextView = std::u16string_view;

// Removes leading and trailing characters whose code is 32 or less.
Text Trim(TextView s);

// Position in S of the first occurrence of SubStr that begins at or after
// Index (1-based), or 0. An empty SubStr, or an Index below 1 or beyond the
// end of S, finds nothing.
int32_t PosFrom(TextView SubStr, TextView S, int32_t Index);

// Folder rules of a platform: Windows ends a folder with '\' and a drive
// with ':'; POSIX has only '/'.
struct PathRules {
  char16_t delimiter;
  bool drives;
};
inline constexpr PathRules kWindowsPaths{u'\\', true};
inline constexpr PathRules kPosixPaths{u'/', false};

// Everything after the last folder delimiter (or drive colon).
Text ExtractFileName(TextView path, const PathRules& rules);
// Everything up to and including the last folder delimiter (or drive colon).
Text ExtractFilePath(TextView path, const PathRules& rules);
// From the last dot of a file name to its end, or empty when it has no dot.
Text ExtractFileExt(TextView name);

// Decimal digits of a number, with a '-' when negative.
Text IntToText(int64_t value);
// Text made of ASCII characters (messages and option strings).
Text Ascii(std::string_view s);

// UTF-8 <-> UTF-16 at the platform edge. Malformed input becomes U+FFFD.
Text Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(TextView s);
