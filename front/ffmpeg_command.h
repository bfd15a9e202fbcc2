// FFmpeg's command line in the groups its own tools read it in: fftools
// splits a line into input and output groups before anything else (the
// options before "-i FILE" belong to that input, the options before any
// other file name to that output). The front reads the program's line so,
// adds its video and audio plans to the output, and writes the whole in one
// place, in a fixed order.
#pragma once

#include <string>
#include <vector>

#include "front/audio_plan.h"
#include "front/video_plan.h"

namespace front {

struct FfmpegInput {
  std::vector<std::string> options;
  std::string file;
};

struct FfmpegOutput {
  std::vector<std::string> options;  // the output's own, in their order
  VideoPlan video;
  AudioPlan audio;
  std::string file;
};

struct FfmpegCommand {
  std::vector<std::string> global;  // options of the whole run, written first
  std::vector<FfmpegInput> inputs;
  std::vector<FfmpegOutput> outputs;
  std::vector<std::string> trailing;  // options after the last file, which FFmpeg ignores
};

// Splits `args` into groups as FFmpeg does. An option takes a value unless it
// is one of the few flags the program's lines or a person would give, so
// that a value (a file name above all) is never read as an option.
FfmpegCommand SplitFfmpegLine(const std::vector<std::string>& args);

// True where `option` is an option FFmpeg reads without a value.
bool IsFfmpegFlag(const std::string& option);

// The arguments, in this order: the global options; each input's options
// and -i, a generated sound as the input after the first; for each output
// its own options, then its video (map, filter, options), then its audio
// (map, filter or filter graph, options), then its file; the trailing
// options. Where the video plan maps nothing, FFmpeg chooses the streams.
std::vector<std::string> FfmpegArguments(const FfmpegCommand& command);

}  // namespace front
