// Fitting a source's picture into a fixed frame (see picture_fit.h).
#include "front/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

constexpr int64_t kLargest = kLargestPictureSide;

// num / den to the nearest even whole number, ties upward, within [2, most].
int EvenNearest(int64_t num, int64_t den, int most) {
  const int64_t even = 2 * ((num + den) / (2 * den));
  if (even < 2) return 2;
  return even > most ? most : static_cast<int>(even);
}

int EvenDown(int value) { return value - value % 2; }

}  // namespace

Rational ShownAspect(int64_t width, int64_t height, Rational sar, double rotation) {
  // Its pixels turn with the picture.
  if (QuarterTurn(rotation)) return Reduced({height * sar.den, width * sar.num});
  return Reduced({width * sar.num, height * sar.den});
}

bool QuarterTurn(double degrees) {
  if (!std::isfinite(degrees)) return false;
  const double r = std::fmod(std::fabs(degrees), 180.0);
  return std::fabs(r - 90.0) < 1.0;
}

std::optional<PictureFit> FitPicture(const SourceVideo& source, const FixedFrame& frame) {
  if (source.width <= 0 || source.height <= 0 || source.width > kLargest || source.height > kLargest) {
    return std::nullopt;
  }
  if (frame.width < 2 || frame.height < 2) return std::nullopt;
  const bool sarGiven = source.sar.Given() && source.sar.num <= kLargest && source.sar.den <= kLargest;
  const Rational sar = sarGiven ? source.sar : Rational{1, 1};
  const Rational shown = ShownAspect(source.width, source.height, sar, source.rotation);

  const int64_t fw = frame.width, fh = frame.height;
  Rational dar{fw, fh};
  switch (frame.aspect) {
    case FrameAspect::kDvd:
      // At least 14:9 (halfway between the two) is widescreen.
      dar = shown.num * 9 >= shown.den * 14 ? Rational{16, 9} : Rational{4, 3};
      break;
    case FrameAspect::kVcd:
      dar = {4, 3};
      break;
    case FrameAspect::kSquare:
      dar = Reduced({fw, fh});
      break;
  }

  PictureFit fit;
  if (shown.num * dar.den >= dar.num * shown.den) {
    // Wider than the frame shows: full width, bars above and below.
    // height = fh * dar / shown
    fit.pictureWidth = frame.width;
    fit.pictureHeight = EvenNearest(fh * dar.num * shown.den, dar.den * shown.num, frame.height);
  } else {
    // Narrower: full height, bars left and right. width = fw * shown / dar
    fit.pictureHeight = frame.height;
    fit.pictureWidth = EvenNearest(fw * shown.num * dar.den, shown.den * dar.num, frame.width);
  }
  // An odd frame has room for the even picture only by one pixel less.
  fit.pictureWidth = std::min(fit.pictureWidth, EvenDown(frame.width));
  fit.pictureHeight = std::min(fit.pictureHeight, EvenDown(frame.height));
  fit.x = EvenDown((frame.width - fit.pictureWidth) / 2);
  fit.y = EvenDown((frame.height - fit.pictureHeight) / 2);
  fit.sar = Reduced({dar.num * fh, dar.den * fw});
  fit.dar = dar;
  return fit;
}

PictureFit FieldFit(PictureFit fit, const FixedFrame& frame) {
  const int most = frame.height - frame.height % 4;
  if (most < 4) return fit;
  int height = 4 * ((fit.pictureHeight + 2) / 4);
  height = std::max(4, std::min(height, most));
  fit.pictureHeight = height;
  fit.y = (frame.height - height) / 2 / 4 * 4;
  return fit;
}

PictureSize Mpeg4Size(PictureSize size) {
  const int w = size.width, h = size.height;
  if (w <= 0 || h <= 0) return size;
  if (w % 2 == 0 && h % 2 == 0 && w <= kMostMpeg4Side && h <= kMostMpeg4Side) return size;
  // The longer side sets the scale; the other follows it.
  const int longer = std::max(w, h);
  const double scale = std::min(1.0, static_cast<double>(kMostMpeg4Side) / longer);
  // To the nearest even number, halves down, within [2, kMostMpeg4Side].
  auto even = [](double v) {
    const int e = 2 * static_cast<int>(std::ceil(v / 2 - 0.5));
    return std::min(kMostMpeg4Side, std::max(2, e));
  };
  const int longSide = even(longer * scale);
  const int shortSide = even(static_cast<double>(std::min(w, h)) * longSide / longer);
  return w >= h ? PictureSize{longSide, shortSide} : PictureSize{shortSide, longSide};
}

std::string ScaleFilter(const PictureFit& fit, int lines) {
  return "scale=" + std::to_string(fit.pictureWidth) + ":" + std::to_string(fit.pictureHeight / lines);
}

std::string PadFilter(const PictureFit& fit, const FixedFrame& frame, int lines) {
  return "pad=" + std::to_string(frame.width) + ":" + std::to_string(frame.height / lines) + ":" +
         std::to_string(fit.x) + ":" + std::to_string(fit.y / lines);
}

std::string SarFilter(const PictureFit& fit) {
  const Rational sar = Reduced(fit.sar);
  return "setsar=" + std::to_string(sar.num) + "/" + std::to_string(sar.den);
}

std::string FitFilter(const PictureFit& fit, const FixedFrame& frame) {
  // scale: the picture's size in the frame's pixels; pad: black bars around
  // it; setsar: the frame's pixel aspect, from which the encoder writes the
  // aspect into the stream's own header (MPEG-2 aspect_ratio_information,
  // MPEG-1 pel aspect, MPEG-4 pixel aspect). The frame then has the size the
  // format's own -s asks for, so that scaling changes nothing.
  return ScaleFilter(fit) + "," + PadFilter(fit, frame) + "," + SarFilter(fit);
}

}  // namespace front
