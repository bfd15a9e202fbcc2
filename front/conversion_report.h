// What a conversion made, as FFmpeg's console says: the frame count of its
// last progress report, the sizes in its statistics at the end, and which
// input streams it failed to decode or had no decoder for. A picture FFmpeg
// lists with a decoder may still decode to nothing (a damaged stream, or one
// labelled as a codec it is not): FFmpeg then writes a file without picture,
// reports "frame= 0" and "video:0kB", and exits 0, or gives up where its
// filters never got a frame. The front reads that here, so that such a run
// is a failure with a line that names the picture, not a file that lacks it
// called a success.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace front {

// Reads the console as it comes, in pieces of any size, in the forms of
// FFmpeg 4.1 to 7 ("video:0kB audio:220kB", 7: "video:0KiB audio:220KiB").
class ConversionReport {
 public:
  void Feed(std::string_view piece);
  void End();
  // The frames of the last progress report ("frame=   60 fps=..."), if any.
  std::optional<long> Frames() const { return frames_; }
  // The statistics' sizes in kB, if FFmpeg got as far as writing them.
  std::optional<long> VideoKilobytes() const { return video_; }
  std::optional<long> AudioKilobytes() const { return audio_; }
  // FFmpeg said it failed to decode a packet of the input's stream #0:index.
  bool DecodeFailed(int index) const { return decodeFailed_.count(index) > 0; }
  // FFmpeg said it has no decoder for the input's stream #0:index, which it
  // was to decode. Its listing cannot always tell: a stream it never got to
  // decode while listing is listed as one whose decoder gave nothing yet.
  bool NoDecoder(int index) const { return noDecoder_.count(index) > 0; }

 private:
  void Line();

  std::string line_;
  std::set<int> decodeFailed_;
  std::set<int> noDecoder_;
  std::optional<long> frames_;
  std::optional<long> video_;
  std::optional<long> audio_;
};

// What a conversion must have made, in the words of the line that says it
// did not.
struct ExpectedOutput {
  std::string source;  // the movie, as the command line names it
  std::string file;    // the output file
  int videoIndex = 0;  // the video stream it maps, and its name
  std::string video;   // "stream #0:0, h264 (avc1)"
  std::string audio;   // the sound it takes from the movie, likewise; empty: none
  double movieSeconds = 0;
  int audioIndex = -1;  // the sound's stream; -1: none
};

// The line that says what a run that ended with `exitCode` did not make,
// judged from its report; nothing where it made what it should, or failed
// for another reason (which FFmpeg's own lines give). No decoder: FFmpeg
// said it has none for the picture or the sound it was to convert. No
// picture: a run that exited 0 reported no frame and no video, or one that
// failed had made no frame when it failed to decode the picture. No sound: a
// run that exited 0 made no audio from a movie of a second or more (a
// shorter sound may code into less than the statistics' kilobyte).
std::optional<std::string> Shortfall(const ExpectedOutput& expected, const ConversionReport& report, int exitCode);

}  // namespace front
