// What the front knows of a source's picture: what FFmpeg's listing of its
// streams says of the first video stream (size, pixel aspect, rotation,
// colour, fields, frame rate). The picture fit, the colour conversion and the
// field handling are planned from it.
#pragma once

#include <string>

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

// A source's picture as FFmpeg's listing of its streams tells it.
struct SourcePicture {
  int width = 0;  // coded size, before rotation
  int height = 0;
  int sarNum = 0;  // pixel aspect; 0: not given, which players show square
  int sarDen = 0;
  double rotation = 0;  // degrees, as the display matrix gives them
  std::string codec;    // FFmpeg's decoder name ("h264", "dvvideo")
  SourceColour colour;
  FieldOrder fields = FieldOrder::kProgressive;  // as listed; see ShownFieldOrder
  double frameRate = 0;                          // frames per second; 0: not given
};

}  // namespace front
