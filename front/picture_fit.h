// Pictures keep their shape in the formats with a fixed frame. `-target
// ntsc-dvd` and friends, and `-s 480x272`, stretch any source to the frame and
// declare whatever aspect falls out of that: an upright phone movie becomes a
// DVD shown 2.4 times too wide, with an aspect DVD-Video does not allow. The
// front fits the picture, as the source is displayed (pixel aspect and
// rotation applied), inside the frame at the frame's display aspect, centred
// between black bars, and has the stream declare an aspect its format allows:
// DVD 16:9 for sources at least 14:9 wide and 4:3 for narrower ones, VCD
// always 4:3, PSP square pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "front/rational.h"
#include "front/source_movie.h"

namespace front {

// How a format's frame declares its aspect.
enum class FrameAspect {
  kDvd,     // 16:9 or 4:3, whichever suits the source
  kVcd,     // always 4:3 (a Video CD has no other)
  kSquare,  // square pixels (PSP)
};

// The frame an output format has, whatever the source.
struct FixedFrame {
  int width = 0;
  int height = 0;
  FrameAspect aspect = FrameAspect::kSquare;

  bool operator==(const FixedFrame& o) const { return width == o.width && height == o.height && aspect == o.aspect; }
};

// Where the picture goes in the frame, and what the stream declares.
struct PictureFit {
  int pictureWidth = 0;  // even, at least 2, at most the frame's
  int pictureHeight = 0;
  int x = 0;  // left and top bars, even (chroma is shared by pixel pairs)
  int y = 0;
  Rational sar{1, 1};  // the frame's pixel aspect, which gives the declared
  Rational dar{1, 1};  // display aspect

  bool operator==(const PictureFit& o) const {
    return pictureWidth == o.pictureWidth && pictureHeight == o.pictureHeight && x == o.x && y == o.y && sar == o.sar &&
           dar == o.dar;
  }
};

// Nothing when the picture has no size to go by.
std::optional<PictureFit> FitPicture(const SourceVideo& source, const FixedFrame& frame);

// The same fit for an interlaced frame, which is drawn field by field: the
// picture's height and its top bar in multiples of 4 lines, so that each
// field's picture and bar are whole chroma rows of 4:2:0.
PictureFit FieldFit(PictureFit fit, const FixedFrame& frame);

// FFmpeg turns the picture upright itself, transposing it for a quarter
// turn; it counts a turn within a degree of 90 or 270 as one. Other angles
// keep the frame's shape.
bool QuarterTurn(double degrees);

// The shape of a picture as shown (width over height, in lowest terms): its
// size with the pixel aspect `sar` applied, the other way up for a quarter
// turn.
Rational ShownAspect(int64_t width, int64_t height, Rational sar, double rotation);

// A picture's size in pixels.
struct PictureSize {
  int width = 0;
  int height = 0;

  bool operator==(const PictureSize& o) const { return width == o.width && height == o.height; }
};

// The sides of a picture MPEG-4 Part 2 codes: even (4:2:0 shares each colour
// sample between pixel pairs), and below 8192 (13 bits in the stream's
// header).
inline constexpr int kMostMpeg4Side = 8190;

// The size the MPEG-4 formats code a picture of `size` in (the picture as
// FFmpeg hands it over, upright): the picture's own where it fits, else the
// nearest even size scaled as a whole, so that its shape stays, and down to
// fit kMostMpeg4Side. Ties go down, never growing the picture.
PictureSize Mpeg4Size(PictureSize size);

// The filters that make FFmpeg draw `fit` into `frame`; they work on the
// picture as FFmpeg hands it over, already turned upright by its automatic
// rotation (FFmpeg 4.1 to 7 alike). Only scale, pad and setsar.
std::string FitFilter(const PictureFit& fit, const FixedFrame& frame);

// Its pieces. `lines` is 2 where each field is drawn on its own (a picture
// of half the height into a frame of half the height).
std::string ScaleFilter(const PictureFit& fit, int lines = 1);
std::string PadFilter(const PictureFit& fit, const FixedFrame& frame, int lines = 1);
std::string SarFilter(const PictureFit& fit);

}  // namespace front
