// Where the front finds FFmpeg: beside itself first, then in the folders of
// PATH, in their order.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tool {

struct SearchRules {
  char listSeparator;    // between PATH entries: ':' or ';'
  char folderSeparator;  // '/' or '\'
  const char* fileName;  // "ffmpeg" or "ffmpeg.exe"
};

inline constexpr SearchRules kPosixSearch{':', '/', "ffmpeg"};
inline constexpr SearchRules kWindowsSearch{';', '\\', "ffmpeg.exe"};

// The first candidate `isProgram` accepts, or nothing. `ownFolder` may be
// empty (unknown). Empty PATH entries are skipped: they would mean the
// current folder, which is not a place the front looks.
std::optional<std::string> FindTranscoder(const std::string& ownFolder, const std::string& pathVariable,
                                          const SearchRules& rules,
                                          const std::function<bool(const std::string&)>& isProgram);

}  // namespace tool
