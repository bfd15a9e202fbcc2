// The options the front hands to FFmpeg: the program's own options, in their
// order, with only what today's FFmpeg no longer has (or would stop on)
// replaced, and with FFmpeg told never to read its standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace front {

// `frontArgs` are the front's arguments after its own name. The result starts
// with the options the front always adds, then the given ones, mapped.
std::vector<std::string> TranscoderArguments(const std::vector<std::string>& frontArgs);

// FFmpeg's PSP muxer wants one video and one audio stream, so a movie without
// sound would give no PSP file at all. The front then adds a silent stereo
// track; to know whether the movie has sound, it has FFmpeg list the movie's
// streams first (FFmpeg opens the file, prints the listing and stops: a
// fraction of a second, and only for PSP).

// The source (the value of -i) when the output format is PSP, else nothing.
std::optional<std::string> PspSource(const std::vector<std::string>& frontArgs);

// FFmpeg's arguments that list the streams of `source` and convert nothing.
std::vector<std::string> StreamListArguments(const std::string& source);

// Reads FFmpeg's listing as it comes, in pieces of any size.
class StreamListing {
 public:
  void Feed(std::string_view piece);
  void End();
  // A video stream and no audio stream in the first input.
  bool VideoWithoutSound() const { return video_ && !audio_; }

 private:
  void Line();

  std::string line_;
  bool video_ = false;
  bool audio_ = false;
};

// `transcoderArgs` (from TranscoderArguments) with a silent stereo track as a
// second input, mapped after the source's first video stream and ending with
// it.
std::vector<std::string> WithSilentTrack(std::vector<std::string> transcoderArgs);

}  // namespace front
