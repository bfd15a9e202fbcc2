#include "tool/front_options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace front {
namespace {

// Options that take no value. Every other option is read as taking one, so
// that a value (a file name above all) is never mistaken for an option.
constexpr std::array<std::string_view, 12> kFlags = {
    "-y", "-n", "-nostdin", "-stdin", "-hide_banner", "-stats", "-nostats", "-vn", "-an", "-sn", "-dn", "-shortest"};

bool IsFlag(std::string_view option) { return std::find(kFlags.begin(), kFlags.end(), option) != kFlags.end(); }

bool IsAudioCodecOption(std::string_view option) {
  return option == "-acodec" || option == "-c:a" || option == "-codec:a";
}

}  // namespace

std::vector<std::string> TranscoderArguments(const std::vector<std::string>& frontArgs) {
  // -nostdin: the program's pipe on standard input never carries anything,
  // and FFmpeg must not wait on it or take its keys as commands.
  std::vector<std::string> out = {"-hide_banner", "-nostdin"};
  for (size_t i = 0; i < frontArgs.size(); ++i) {
    const std::string& arg = frontArgs[i];
    const bool isOption = arg.size() > 1 && arg[0] == '-';
    if (!isOption || IsFlag(arg) || i + 1 == frontArgs.size()) {
      out.push_back(arg);
      continue;
    }
    std::string value = frontArgs[++i];
    if (arg == "-b") {
      // The bitrate meant the video's; today's FFmpeg warns that -b is
      // ambiguous but means the same, so this only silences the warning.
      out.push_back("-b:v");
    } else {
      out.push_back(arg);
    }
    // The libfaac encoder was removed from FFmpeg; the native AAC encoder
    // writes the same kind of stream.
    if (IsAudioCodecOption(arg) && value == "libfaac") value = "aac";
    out.push_back(std::move(value));
  }
  return out;
}

}  // namespace front
