// Plans what FFmpeg runs for the front's command line (see ffmpeg_plan.h).
#include "front/ffmpeg_plan.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "front/ffmpeg_command.h"

namespace front {
namespace {

bool IsAudioCodecOption(std::string_view option) {
  return option == "-acodec" || option == "-c:a" || option == "-codec:a";
}

// What the program's options say of the output.
struct OutputFormat {
  bool psp = false;                                 // the last -f is psp: a PSP movie
  bool avi = false;                                 // ... or avi
  std::optional<FixedFrame> target;                 // the last -target with a known frame
  OutputKind targetKind = OutputKind::kSourceSize;  // and what it makes
  bool pal = false;
  Rational targetRate;
  std::optional<FixedFrame> size;  // the last valid -s
};

// What FFmpeg's -target gives each of them: the frame and rate of the TV
// system.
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

// Calls `each(option, value)` for every option of `options` that takes a
// value, and `each(flag, nullptr)` for the others.
template <typename Each>
void ForEachOption(std::vector<std::string>& options, Each each) {
  for (size_t i = 0; i < options.size(); ++i) {
    if (IsFfmpegFlag(options[i]) || i + 1 == options.size()) {
      each(options[i], nullptr);
    } else {
      each(options[i], &options[i + 1]);
      ++i;
    }
  }
}

// Maps what today's FFmpeg no longer has (or would stop on) in a group's
// options, and reads what they say of an output.
OutputFormat MapOptions(std::vector<std::string>& options) {
  OutputFormat format;
  ForEachOption(options, [&](std::string& option, std::string* value) {
    if (!value) return;
    // The bitrate meant the video's; today's FFmpeg warns that -b is
    // ambiguous but means the same, so this only silences the warning.
    if (option == "-b") option = "-b:v";
    // The libfaac encoder was removed from FFmpeg; the native AAC encoder
    // writes the same kind of stream.
    if (IsAudioCodecOption(option) && *value == "libfaac") *value = "aac";
    if (option == "-f") {
      format.psp = *value == "psp";
      format.avi = *value == "avi";
    } else if (option == "-target") {
      if (const std::optional<FixedFrame> frame = TargetFrame(*value)) {
        format.target = frame;
        format.pal = value->rfind("pal-", 0) == 0;
        // The film targets make progressive NTSC pictures, as a VCD's are.
        const bool dvd = frame->aspect == FrameAspect::kDvd && value->rfind("film-", 0) != 0;
        format.targetKind = dvd ? OutputKind::kDvd : OutputKind::kVcd;
        format.targetRate = format.pal                      ? Rational{25, 1}
                            : value->rfind("film-", 0) == 0 ? Rational{24000, 1001}
                                                            : Rational{30000, 1001};
      }
    } else if (option == "-s") {
      if (const std::optional<FixedFrame> frame = SizeFrame(*value)) format.size = frame;
    }
  });
  return format;
}

OutputVideo OutputVideoOf(const OutputFormat& format) {
  OutputVideo output;
  if (format.target) {
    output.frame = format.target;
    output.kind = format.targetKind;
    output.pal = format.pal;
    output.rate = format.targetRate;
  } else if (format.psp) {
    output.frame = format.size;
    output.kind = OutputKind::kPsp;
  }
  return output;
}

OutputAudio OutputAudioOf(const OutputFormat& format) {
  OutputAudio output;
  output.required = format.psp;
  output.avi = format.avi;
  return output;
}

// A stream as the front's lines name it: "stream #0:1, none (apac)".
template <typename Stream>
std::string Named(const Stream& stream) {
  std::string name = "stream #0:" + std::to_string(stream.index) + ", " + stream.codec;
  if (!stream.tag.empty() && stream.tag != stream.codec) name += " (" + stream.tag + ")";
  return name;
}

// Why the listing shows that `movie` cannot be converted whole, if it does.
std::optional<std::string> Refusal(const std::string& source, const SourceMovie& movie, const AudioPlan& audio) {
  const std::string nothing = ": nothing was converted.";
  const SourceVideo& video = *movie.video;
  // FFmpeg opens no file a movie refers to (its mov reader's enable_drefs
  // is off), and neither does the front: a name in a movie must not choose
  // what is read.
  if (video.external) {
    return source + ": its media is in another file (a reference movie, " + Named(video) + "), which is not opened" +
           nothing;
  }
  if (!video.decoder) return source + ": FFmpeg has no decoder for its video (" + Named(video) + ")" + nothing;
  if (audio.undecodable) {
    const SourceAudio& sound = *audio.undecodable;
    if (sound.external) {
      return source + ": its sound is in another file (" + Named(sound) + "), which is not opened" + nothing;
    }
    return source + ": FFmpeg has no decoder for its sound (" + Named(sound) + ")" + nothing;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> StreamListArguments(const std::string& source) {
  return {"-hide_banner", "-nostdin", "-i", source};
}

FfmpegRun PlanFfmpegRun(const std::vector<std::string>& frontArgs, const StreamLister& listStreams) {
  FfmpegCommand command = SplitFfmpegLine(frontArgs);
  // -nostdin: the program's pipe on standard input never carries anything,
  // and FFmpeg must not wait on it or take its keys as commands.
  command.global = {"-hide_banner", "-nostdin"};
  for (FfmpegInput& input : command.inputs) MapOptions(input.options);
  std::vector<OutputFormat> formats;
  for (FfmpegOutput& output : command.outputs) formats.push_back(MapOptions(output.options));
  MapOptions(command.trailing);

  FfmpegRun run;
  // A conversion: a source (the first input) into an output file. The probe
  // only reads its source, which is not listed.
  if (command.inputs.empty() || command.outputs.empty()) {
    run.args = FfmpegArguments(command);
    return run;
  }
  const std::string& source = command.inputs[0].file;
  StreamListing listing;
  listStreams(StreamListArguments(source), listing);
  listing.End();
  SourceMovie movie = listing.Movie();
  // A source read over and over has no end to hold the picture to.
  const std::vector<std::string>& sourceOptions = command.inputs[0].options;
  if (std::find(sourceOptions.begin(), sourceOptions.end(), "-stream_loop") != sourceOptions.end()) movie.duration = 0;
  if (movie.unreadCompressedHeader) {
    run.refusal = source +
                  ": its movie header is compressed (cmov), and this FFmpeg cannot read a compressed header (it was "
                  "built without zlib): nothing was converted.";
    return run;
  }
  if (movie.imitated) {
    run.refusal = source +
                  ": a name in its metadata imitates FFmpeg's listing of the movie, so what the movie holds cannot "
                  "be read: nothing was converted.";
    return run;
  }
  if (listing.WithoutPicture()) {
    run.sourceWithoutPicture = source;
    return run;
  }
  FfmpegOutput& output = command.outputs[0];
  const OutputFormat& format = formats[0];
  output.video = PlanVideo(movie, OutputVideoOf(format));
  output.audio = PlanAudio(movie, OutputAudioOf(format));
  if (movie.video) {
    run.refusal = Refusal(source, movie, output.audio);
    if (run.refusal) return run;
    ExpectedOutput expected{source, output.file, movie.video->index, Named(*movie.video), "", movie.duration};
    if (!output.audio.streams.empty()) {
      for (const SourceAudio& audio : movie.audio) {
        if (audio.index == output.audio.streams[0]) {
          expected.audio = Named(audio);
          expected.audioIndex = audio.index;
        }
      }
    }
    run.expected = expected;
  }
  run.args = FfmpegArguments(command);
  return run;
}

}  // namespace front
