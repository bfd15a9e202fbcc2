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

bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// Calls `each(option, value)` for every option that takes a value, and
// `each(arg, nullptr)` for everything else, reading them as FFmpeg does.
template <typename Each>
void ForEachOption(const std::vector<std::string>& args, Each each) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (!IsOption(args[i]) || IsFlag(args[i]) || i + 1 == args.size()) {
      each(args[i], nullptr);
    } else {
      each(args[i], &args[i + 1]);
      ++i;
    }
  }
}

// A lavfi source that never ends; -shortest ends the output with the video.
constexpr const char* kSilence = "anullsrc=channel_layout=stereo:sample_rate=44100";

}  // namespace

std::vector<std::string> TranscoderArguments(const std::vector<std::string>& frontArgs) {
  // -nostdin: the program's pipe on standard input never carries anything,
  // and FFmpeg must not wait on it or take its keys as commands.
  std::vector<std::string> out = {"-hide_banner", "-nostdin"};
  for (size_t i = 0; i < frontArgs.size(); ++i) {
    const std::string& arg = frontArgs[i];
    if (!IsOption(arg) || IsFlag(arg) || i + 1 == frontArgs.size()) {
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

std::optional<std::string> PspSource(const std::vector<std::string>& frontArgs) {
  std::optional<std::string> source;
  bool psp = false;
  ForEachOption(frontArgs, [&](const std::string& option, const std::string* value) {
    if (!value) return;
    if (option == "-i" && !source) source = *value;
    if (option == "-f" && source && *value == "psp") psp = true;
  });
  return psp ? source : std::nullopt;
}

std::vector<std::string> StreamListArguments(const std::string& source) {
  return {"-hide_banner", "-nostdin", "-i", source};
}

void StreamListing::Feed(std::string_view piece) {
  for (char c : piece) {
    if (c == '\n' || c == '\r') {
      Line();
    } else if (line_.size() < 256) {
      // The start of a line is all that is read; a long metadata value
      // costs nothing.
      line_ += c;
    }
  }
}

void StreamListing::End() { Line(); }

void StreamListing::Line() {
  // "  Stream #0:1[0x2](und): Audio: aac ..." in every FFmpeg since 4.
  // Names and metadata are on lines of their own, which never start with
  // "Stream #0:", so a file name cannot pose as a stream.
  std::string_view line = line_;
  const size_t start = line.find_first_not_of(' ');
  line = start == std::string_view::npos ? std::string_view() : line.substr(start);
  if (line.rfind("Stream #0:", 0) == 0) {
    if (line.find(": Video: ") != std::string_view::npos) video_ = true;
    if (line.find(": Audio: ") != std::string_view::npos) audio_ = true;
  }
  line_.clear();
}

std::vector<std::string> WithSilentTrack(std::vector<std::string> transcoderArgs) {
  std::vector<std::string> out;
  bool added = false;
  ForEachOption(transcoderArgs, [&](const std::string& option, const std::string* value) {
    out.push_back(option);
    if (!value) return;
    out.push_back(*value);
    if (option == "-i" && !added) {
      // Right after the source, so that the source stays input 0 and the
      // options that follow still belong to the output.
      out.insert(out.end(), {"-f", "lavfi", "-i", kSilence});
      added = true;
    }
  });
  if (!added || out.empty()) return transcoderArgs;
  out.insert(out.end() - 1, {"-map", "0:v:0", "-map", "1:a:0", "-shortest"});
  return out;
}

}  // namespace front
