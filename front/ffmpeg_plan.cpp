// Plans what FFmpeg runs for the front's command line (see ffmpeg_plan.h).
#include "front/ffmpeg_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "front/video_chain.h"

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

// Everything the front reads from its arguments, in one walk over them.
struct FrontLine {
  std::vector<std::string> ffmpegArgs;
  std::optional<std::string> source;                // the first -i's value
  bool output = false;                              // a file name after the source
  bool psp = false;                                 // the last -f is psp: a PSP movie
  std::optional<FixedFrame> target;                 // the last -target with a known frame
  OutputKind targetKind = OutputKind::kSourceSize;  // and what it makes
  bool pal = false;
  std::optional<FixedFrame> size;  // the last valid -s
};

// What FFmpeg's -target gives each of them: the frame of the TV system.
std::optional<FixedFrame> TargetFrame(const std::string& v) {
  const bool pal = v == "pal-dvd" || v == "pal-vcd";
  const bool ntsc = v == "ntsc-dvd" || v == "ntsc-vcd" || v == "film-dvd" || v == "film-vcd";
  if (!pal && !ntsc) return std::nullopt;
  const bool dvd = v.size() > 4 && v.compare(v.size() - 4, 4, "-dvd") == 0;
  return dvd ? FixedFrame{720, pal ? 576 : 480, FrameAspect::kDvd}
             : FixedFrame{352, pal ? 288 : 240, FrameAspect::kVcd};
}

std::optional<FixedFrame> SizeFrame(const std::string& v) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(v.c_str(), "%7d%c%7d%c", &w, &x, &h, &rest) == 3 && x == 'x' && w > 0 && h > 0) {
    return FixedFrame{w, h, FrameAspect::kSquare};
  }
  return std::nullopt;
}

FrontLine ReadFrontLine(const std::vector<std::string>& frontArgs) {
  FrontLine line;
  // -nostdin: the program's pipe on standard input never carries anything,
  // and FFmpeg must not wait on it or take its keys as commands.
  line.ffmpegArgs = {"-hide_banner", "-nostdin"};
  ForEachOption(frontArgs, [&](const std::string& arg, const std::string* value) {
    if (!value) {
      line.ffmpegArgs.push_back(arg);
      if (!IsOption(arg) && line.source) line.output = true;
      return;
    }
    // The bitrate meant the video's; today's FFmpeg warns that -b is
    // ambiguous but means the same, so this only silences the warning.
    line.ffmpegArgs.push_back(arg == "-b" ? "-b:v" : arg);
    // The libfaac encoder was removed from FFmpeg; the native AAC encoder
    // writes the same kind of stream.
    line.ffmpegArgs.push_back(IsAudioCodecOption(arg) && *value == "libfaac" ? "aac" : *value);
    if (arg == "-i" && !line.source) {
      line.source = *value;
    } else if (arg == "-f") {
      line.psp = *value == "psp";
    } else if (arg == "-target") {
      if (const std::optional<FixedFrame> frame = TargetFrame(*value)) {
        line.target = frame;
        line.pal = value->rfind("pal-", 0) == 0;
        // The film targets make progressive NTSC pictures, as a VCD's are.
        const bool dvd = frame->aspect == FrameAspect::kDvd && value->rfind("film-", 0) != 0;
        line.targetKind = dvd ? OutputKind::kDvd : OutputKind::kVcd;
      }
    } else if (arg == "-s") {
      if (const std::optional<FixedFrame> frame = SizeFrame(*value)) line.size = frame;
    }
  });
  return line;
}

std::optional<FixedFrame> FrameOf(const FrontLine& line) {
  if (line.target) return line.target;
  if (line.size && line.psp) return line.size;
  return std::nullopt;
}

OutputVideo OutputOf(const FrontLine& line) {
  OutputVideo output;
  output.frame = FrameOf(line);
  if (line.target) {
    output.kind = line.targetKind;
    output.pal = line.pal;
  } else if (line.psp) {
    output.kind = OutputKind::kPsp;
  }
  return output;
}

// `ffmpegArgs` with a silent stereo track as a second input, mapped after the
// source's first video stream and ending with it.
std::vector<std::string> WithSilentTrack(std::vector<std::string> ffmpegArgs) {
  std::vector<std::string> out;
  bool added = false;
  ForEachOption(ffmpegArgs, [&](const std::string& option, const std::string* value) {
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
  if (!added || out.empty()) return ffmpegArgs;
  out.insert(out.end() - 1, {"-map", "0:v:0", "-map", "1:a:0", "-shortest"});
  return out;
}

// `ffmpegArgs` with `filter` as the output's video filter, given just before
// the output file.
std::vector<std::string> WithVideoFilter(std::vector<std::string> ffmpegArgs, const std::string& filter) {
  if (ffmpegArgs.empty()) return ffmpegArgs;
  ffmpegArgs.insert(ffmpegArgs.end() - 1, {"-vf", filter});
  return ffmpegArgs;
}

std::vector<std::string> AdaptedToLine(const FrontLine& line, std::vector<std::string> ffmpegArgs,
                                       const StreamListing& listing) {
  // A picture whose size the listing did not give is left to FFmpeg as
  // before; the conversion then says what is wrong with it.
  if (const std::optional<SourcePicture> picture = listing.Picture()) {
    VideoPlan plan = PlanVideo(*picture, OutputOf(line));
    if (!plan.filter.empty()) ffmpegArgs = WithVideoFilter(std::move(ffmpegArgs), plan.filter);
    if (!ffmpegArgs.empty()) {
      ffmpegArgs.insert(ffmpegArgs.end() - 1, plan.outputOptions.begin(), plan.outputOptions.end());
    }
  }
  if (line.psp && listing.VideoWithoutSound()) ffmpegArgs = WithSilentTrack(std::move(ffmpegArgs));
  return ffmpegArgs;
}

}  // namespace

std::vector<std::string> StreamListArguments(const std::string& source) {
  return {"-hide_banner", "-nostdin", "-i", source};
}

FfmpegRun PlanFfmpegRun(const std::vector<std::string>& frontArgs, const StreamLister& listStreams) {
  FrontLine line = ReadFrontLine(frontArgs);
  FfmpegRun run;
  if (!line.source || !line.output) {
    run.args = std::move(line.ffmpegArgs);
    return run;
  }
  StreamListing listing;
  listStreams(StreamListArguments(*line.source), listing);
  listing.End();
  if (listing.WithoutPicture()) {
    run.sourceWithoutPicture = line.source;
    return run;
  }
  run.args = AdaptedToLine(line, std::move(line.ffmpegArgs), listing);
  return run;
}

}  // namespace front
