// Where the front finds FFmpeg: beside itself first, then in the folders of
// PATH, in their order; on 64-bit Windows the 64-bit FFmpeg beside it before
// all of these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace front {

struct SearchRules {
  char listSeparator;    // between PATH entries: ':' or ';'
  char folderSeparator;  // '/' or '\'
  const char* fileName;  // "ffmpeg" or "ffmpeg.exe"
  // The 64-bit FFmpeg the Windows downloads carry beside the 32-bit one, or
  // nullptr where there is no such pair.
  const char* x64FileName;
};

inline constexpr SearchRules kPosixSearch{':', '/', "ffmpeg", nullptr};
inline constexpr SearchRules kWindowsSearch{';', '\\', "ffmpeg.exe", "ffmpeg-x64.exe"};

// The architecture a system runs natively, whatever the front itself is.
enum class Machine { kX86, kX64, kArm64, kOther };

// The first candidate `isProgram` accepts, or nothing. `ownFolder` may be
// empty (unknown). Empty PATH entries are skipped: they would mean the
// current folder, which is not a place the front looks.
std::optional<std::string> FindFfmpeg(const std::string& ownFolder, const std::string& pathVariable,
                                      const SearchRules& rules,
                                      const std::function<bool(const std::string&)>& isProgram);

// The FFmpeg programs to try, best first: on x64 Windows the 64-bit FFmpeg
// beside the front (it runs the hand-written 64-bit code of the decoders),
// then what FindFfmpeg finds. Windows on ARM gets the 32-bit one: every
// Windows on ARM runs x86 programs by emulation, x64 ones only Windows 11.
// Empty when there is none.
std::vector<std::string> FfmpegChoices(const std::string& ownFolder, const std::string& pathVariable,
                                       const SearchRules& rules, Machine machine,
                                       const std::function<bool(const std::string&)>& isProgram);

}  // namespace front
