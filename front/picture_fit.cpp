// Fitting a source's picture into a fixed frame (see picture_fit.h).
#include "front/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace front {
namespace {

constexpr int64_t kLargest = kLargestPictureSide;

struct Ratio {
  int64_t num;
  int64_t den;
};

Ratio Reduced(int64_t num, int64_t den) {
  const int64_t g = std::gcd(num, den);
  return {num / g, den / g};
}

// num / den to the nearest even whole number, ties upward, within [2, most].
int EvenNearest(int64_t num, int64_t den, int most) {
  const int64_t even = 2 * ((num + den) / (2 * den));
  if (even < 2) return 2;
  return even > most ? most : static_cast<int>(even);
}

int EvenDown(int value) { return value - value % 2; }

}  // namespace

bool QuarterTurn(double degrees) {
  if (!std::isfinite(degrees)) return false;
  const double r = std::fmod(std::fabs(degrees), 180.0);
  return std::fabs(r - 90.0) < 1.0;
}

std::optional<PictureFit> FitPicture(const SourcePicture& source, const FixedFrame& frame) {
  if (source.width <= 0 || source.height <= 0 || source.width > kLargest || source.height > kLargest) {
    return std::nullopt;
  }
  if (frame.width < 2 || frame.height < 2) return std::nullopt;
  const bool sarGiven =
      source.sarNum > 0 && source.sarDen > 0 && source.sarNum <= kLargest && source.sarDen <= kLargest;
  const int64_t sarNum = sarGiven ? source.sarNum : 1;
  const int64_t sarDen = sarGiven ? source.sarDen : 1;
  // The picture as shown: width over height, with a quarter turn the other
  // way up (its pixels turn with it).
  Ratio shown{source.width * sarNum, source.height * sarDen};
  if (QuarterTurn(source.rotation)) shown = {source.height * sarDen, source.width * sarNum};
  shown = Reduced(shown.num, shown.den);

  const int64_t fw = frame.width, fh = frame.height;
  Ratio dar{fw, fh};
  switch (frame.aspect) {
    case FrameAspect::kDvd:
      // At least 14:9 (halfway between the two) is widescreen.
      dar = shown.num * 9 >= shown.den * 14 ? Ratio{16, 9} : Ratio{4, 3};
      break;
    case FrameAspect::kVcd:
      dar = {4, 3};
      break;
    case FrameAspect::kSquare:
      dar = Reduced(fw, fh);
      break;
  }
  const Ratio sar = Reduced(dar.num * fh, dar.den * fw);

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
  fit.sarNum = static_cast<int>(sar.num);
  fit.sarDen = static_cast<int>(sar.den);
  fit.darNum = static_cast<int>(dar.num);
  fit.darDen = static_cast<int>(dar.den);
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

std::string ScaleFilter(const PictureFit& fit, int lines) {
  return "scale=" + std::to_string(fit.pictureWidth) + ":" + std::to_string(fit.pictureHeight / lines);
}

std::string PadFilter(const PictureFit& fit, const FixedFrame& frame, int lines) {
  return "pad=" + std::to_string(frame.width) + ":" + std::to_string(frame.height / lines) + ":" +
         std::to_string(fit.x) + ":" + std::to_string(fit.y / lines);
}

std::string SarFilter(const PictureFit& fit) {
  return "setsar=" + std::to_string(fit.sarNum) + "/" + std::to_string(fit.sarDen);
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
