// What the front knows of a source before converting it: what FFmpeg's
// listing of its streams says of the movie, its video (size, pixel aspect,
// rotation, colour, fields, frame rate) and every audio stream. The video
// and audio plans are made from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/rational.h"

namespace front {

// Larger than any side of a picture FFmpeg decodes, and small enough that
// the products of sizes and pixel aspects stay far inside 64 bits.
inline constexpr int kLargestPictureSide = 1 << 20;

// The order of a frame's two fields in time, as it is shown.
enum class FieldOrder {
  kProgressive,  // one moment per frame (or nothing said)
  kTopFirst,
  kBottomFirst,
};

// How the pixels' values are meant, in FFmpeg's names ("bt709",
// "smpte2084"); an empty name was not given (FFmpeg's "unknown" included).
struct SourceColour {
  std::string matrix;
  std::string primaries;
  std::string transfer;
  bool fullRange = false;  // "pc", or a yuvj pixel format
  bool rgb = false;        // an RGB pixel format: no matrix at all
  int bitDepth = 8;
  // HDR light levels from the stream's side data, in cd/m2; 0: not given.
  double contentLightMax = 0;  // MaxCLL
  double masteringPeak = 0;    // the mastering display's max luminance
  int dolbyVisionProfile = 0;  // 0: no Dolby Vision configuration
};

// The movie's video stream as FFmpeg lists it.
struct SourceVideo {
  int index = 0;  // the stream's number in the file ("Stream #0:1": 1)
  int width = 0;  // coded size, before rotation; 0: not given
  int height = 0;
  Rational sar;         // pixel aspect; not given: players show it square
  double rotation = 0;  // degrees, as the display matrix gives them
  std::string codec;    // FFmpeg's name ("h264", "dvvideo"; "none": unknown to it)
  std::string tag;      // the codec's tag in the file ("avc1")
  // A decoder gave the stream's pixel format; without one, FFmpeg either had
  // no decoder or says it tried (see decoder).
  bool formatGiven = true;
  // As far as the listing shows, FFmpeg can decode the stream: the codec is
  // known to it and it has a decoder for it.
  bool decoder = true;
  bool external = false;  // its media is in another file, which is not opened
  SourceColour colour;
  FieldOrder fields = FieldOrder::kProgressive;  // as listed; see ShownFieldOrder
  Rational frameRate;                            // the average rate; not given: 0
};

// An audio stream as FFmpeg lists it.
struct SourceAudio {
  int index = 0;            // the stream's number in the file
  std::string codec;        // FFmpeg's name ("aac", "pcm_s16le"; "none": unknown to it)
  std::string tag;          // the codec's tag in the file ("mp4a", "apac")
  std::string layout;       // its channels as FFmpeg names them ("stereo", "1 channels (FL)")
  bool formatGiven = true;  // a decoder gave its sample format (see SourceVideo)
  bool decoder = true;
  bool external = false;
  bool isDefault = false;  // flagged as the one to play
};

// The first input of FFmpeg's listing.
struct SourceMovie {
  double duration = 0;  // seconds, as listed (to the hundredth); 0: not given
  int streams = 0;      // of every kind
  // The first video stream that is not a cover picture.
  std::optional<SourceVideo> video;
  std::vector<SourceAudio> audio;  // in the file's order
  // The listing holds lines FFmpeg never writes of one movie: a second
  // Duration line, or a stream again or out of its order. A name in the movie's
  // metadata printed them (FFmpeg writes names as they are, line breaks
  // included), and nothing the listing says can be told from them.
  bool imitated = false;
  // FFmpeg could not open the movie: its header is compressed (a cmov box, as
  // QuickTime saved movies) and this FFmpeg was built without zlib, which
  // unpacks it. Nothing else of the movie is known.
  bool unreadCompressedHeader = false;
};

}  // namespace front
