// The options the front hands to FFmpeg: the program's own options, in their
// order, with only what today's FFmpeg no longer has (or would stop on)
// replaced, and with FFmpeg told never to read its standard input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/picture_fit.h"

namespace tool {

// `frontArgs` are the front's arguments after its own name. The result starts
// with the options the front always adds, then the given ones, mapped.
std::vector<std::string> TranscoderArguments(const std::vector<std::string>& frontArgs);

// What the front learns about the source before a conversion: FFmpeg lists
// the source's streams first (it opens the file, prints the listing and
// stops: a fraction of a second). The front reads from it whether there is a
// picture at all, its size, pixel aspect and rotation (for the formats with a
// fixed frame, see picture_fit.h), and whether there is sound (FFmpeg's PSP
// muxer wants one video and one audio stream, so a movie without sound would
// give no PSP file at all: the front then adds a silent stereo track).

// The source (the value of -i) when the line converts it into an output
// file, else nothing (the probe, which only reads the source).
std::optional<std::string> ConversionSource(const std::vector<std::string>& frontArgs);

// The fixed frame a conversion line asks for (`-target ntsc-dvd`, ...,
// `-f psp -s 480x272`), or nothing for the formats that keep the source's
// size.
std::optional<FixedFrame> FixedFrameOf(const std::vector<std::string>& frontArgs);

// FFmpeg's arguments that list the streams of `source` and convert nothing.
std::vector<std::string> StreamListArguments(const std::string& source);

// Reads FFmpeg's listing as it comes, in pieces of any size. FFmpeg 4.1 to 7
// list the same facts in slightly different words; each form is read.
class StreamListing {
 public:
  void Feed(std::string_view piece);
  void End();
  // The first input has streams, and none of them is a picture: a sound
  // file, not a movie.
  bool WithoutPicture() const { return streams_ > 0 && !video_; }
  // A video stream and no audio stream in the first input.
  bool VideoWithoutSound() const { return video_ && !audio_; }
  // The first video stream's picture, when its size was given.
  std::optional<SourcePicture> Picture() const;

 private:
  void Line();
  void ReadSideData(std::string_view line);

  std::string line_;
  int streams_ = 0;
  bool video_ = false;
  bool audio_ = false;
  bool inPicture_ = false;  // the lines after the first video stream's own
  bool rotationSeen_ = false;
  SourcePicture picture_;
};

// `transcoderArgs` (from TranscoderArguments) with a silent stereo track as a
// second input, mapped after the source's first video stream and ending with
// it.
std::vector<std::string> WithSilentTrack(std::vector<std::string> transcoderArgs);

// `transcoderArgs` with `filter` as the output's video filter, given just
// before the output file.
std::vector<std::string> WithVideoFilter(std::vector<std::string> transcoderArgs, const std::string& filter);

// `transcoderArgs` for the conversion `frontArgs` asks for, adapted to the
// source as `listing` read it: the picture fitted into a fixed frame, a
// silent track for a PSP movie without sound.
std::vector<std::string> AdaptedToSource(const std::vector<std::string>& frontArgs,
                                         std::vector<std::string> transcoderArgs, const StreamListing& listing);

// What the front has FFmpeg do for its arguments.
struct TranscoderRun {
  std::vector<std::string> args;  // FFmpeg's arguments
  // A conversion's source in which the listing found no picture: nothing is
  // to be run (FFmpeg would write a file without video and call it a
  // success).
  std::optional<std::string> sourceWithoutPicture;
};

// Runs FFmpeg with `listArgs` (StreamListArguments) and feeds its text to
// `listing` as it comes. A listing that fails (an unreadable movie) feeds
// what came, and the conversion then fails with FFmpeg's own reason.
using StreamLister = std::function<void(const std::vector<std::string>& listArgs, StreamListing& listing)>;

// The front's work before the conversion, in one walk over `frontArgs`: the
// options mapped and, when the line converts a source, the source listed
// through `listStreams` and the options adapted to it. The front's main and
// its benchmark both plan with it, so that the benchmark runs what the front
// runs.
TranscoderRun PlanTranscoderRun(const std::vector<std::string>& frontArgs, const StreamLister& listStreams);

}  // namespace tool
