// What the front has FFmpeg do for the command line the program gave it: the
// program's own options, in their groups and order (ffmpeg_command.h), with
// only what today's FFmpeg no longer has (or would stop on) replaced, FFmpeg
// told never to read its standard input, and for a conversion the output
// adapted to the movie as FFmpeg's listing of it says: a video plan
// (video_plan.h) and an audio plan (audio_plan.h) side by side.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "front/conversion_report.h"
#include "front/stream_listing.h"

namespace front {

// FFmpeg's arguments that list the streams of `source` and convert nothing.
std::vector<std::string> StreamListArguments(const std::string& source);

// What the front has FFmpeg do for its arguments.
struct FfmpegRun {
  std::vector<std::string> args;  // FFmpeg's arguments
  // A conversion's source in which the listing found no picture: nothing is
  // to be run (FFmpeg would write a file without video and call it a
  // success).
  std::optional<std::string> sourceWithoutPicture;
  // A movie the listing shows FFmpeg cannot convert whole (a picture or the
  // only sound it has no decoder for, media in another file, a compressed
  // header it cannot read): the line that says so. Nothing is to be run.
  std::optional<std::string> refusal;
  // What a conversion must make (ConversionReport judges its run).
  std::optional<ExpectedOutput> expected;
};

// Runs FFmpeg with `listArgs` (StreamListArguments) and feeds its text to
// `listing` as it comes. A listing that fails (an unreadable movie) feeds
// what came, and the conversion then fails with FFmpeg's own reason.
using StreamLister = std::function<void(const std::vector<std::string>& listArgs, StreamListing& listing)>;

// The front's work before FFmpeg runs: `frontArgs` (the front's arguments
// after its own name) read in FFmpeg's groups, the options mapped and, when
// the line converts a source into an output file, the source listed through
// `listStreams` and the output adapted to it. The probe only reads its
// source, which is not listed. The front's main and its benchmark both plan
// with it, so that the benchmark runs what the front runs.
FfmpegRun PlanFfmpegRun(const std::vector<std::string>& frontArgs, const StreamLister& listStreams);

}  // namespace front
