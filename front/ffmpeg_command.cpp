// FFmpeg's command line in groups (see ffmpeg_command.h).
#include "front/ffmpeg_command.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace front {
namespace {

// Options that take no value.
constexpr std::array<std::string_view, 12> kFlags = {
    "-y", "-n", "-nostdin", "-stdin", "-hide_banner", "-stats", "-nostats", "-vn", "-an", "-sn", "-dn", "-shortest"};

// A lone "-" and an empty string count as file names, not options, so either one closes an output
// group.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

bool IsFfmpegFlag(const std::string& option) { return std::find(kFlags.begin(), kFlags.end(), option) != kFlags.end(); }

// "-y -i a.mov -b 500k out.avi" gives input a.mov with {-y} and output out.avi with {-b, 500k}.
// The global group stays empty here, for the caller to fill.
FfmpegCommand SplitFfmpegLine(const std::vector<std::string>& args) {
  FfmpegCommand command;
  std::vector<std::string> pending;  // the options of the group being read
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) {
      command.outputs.push_back({std::move(pending), {}, {}, arg});
      // A moved-from vector has no promised content, so it is emptied before the next group
      // starts.
      pending.clear();
    } else if (IsFfmpegFlag(arg) || i + 1 == args.size()) {
      // An option that ends the line is kept alone, since reading its value would run past the end
      // of args.
      pending.push_back(arg);
    } else if (arg == "-i") {
      command.inputs.push_back({std::move(pending), args[++i]});
      pending.clear();
    } else {
      pending.push_back(arg);
      // The value is taken unexamined, so "-ss -5" stays a pair although -5 looks like an option.
      pending.push_back(args[++i]);
    }
  }
  command.trailing = std::move(pending);
  return command;
}

std::vector<std::string> FfmpegArguments(const FfmpegCommand& command) {
  std::vector<std::string> args = command.global;
  for (size_t i = 0; i < command.inputs.size(); ++i) {
    Append(args, command.inputs[i].options);
    Append(args, {"-i", command.inputs[i].file});
    if (i == 0) {
      for (const FfmpegOutput& output : command.outputs) {
        // Written straight after the first input, the generated sound becomes input 1, which the
        // map "1:a:0" below relies on.
        if (!output.audio.generated.empty()) Append(args, {"-f", "lavfi", "-i", output.audio.generated});
      }
    }
  }
  for (const FfmpegOutput& output : command.outputs) {
    Append(args, output.options);
    const VideoPlan& video = output.video;
    const AudioPlan& audio = output.audio;
    // FFmpeg maps nothing but what it is told once it is told one map.
    const bool mapped = video.stream >= 0;
    if (mapped) Append(args, {"-map", "0:" + std::to_string(video.stream)});
    if (!video.filter.empty()) Append(args, {"-vf", video.filter});
    Append(args, video.options);
    if (mapped && !audio.generated.empty()) Append(args, {"-map", "1:a:0"});
    if (mapped && audio.streams.size() == 1) Append(args, {"-map", "0:" + std::to_string(audio.streams[0])});
    if (mapped && audio.streams.size() > 1) {
      std::string graph;
      for (const int stream : audio.streams) graph += "[0:" + std::to_string(stream) + "]";
      // Streams 1 and 2 give "[0:1][0:2]join=...[audio]". The filter already sits inside this
      // graph, so -af is left out: FFmpeg refuses both on one stream.
      Append(args, {"-filter_complex", graph + audio.filter + "[audio]", "-map", "[audio]"});
    } else if (!audio.filter.empty()) {
      Append(args, {"-af", audio.filter});
    }
    Append(args, audio.options);
    args.push_back(output.file);
  }
  Append(args, command.trailing);
  return args;
}

}  // namespace front
