// Fitting a source's shown picture into a fixed frame: the bars, the
// rounding and the declared aspect.
#include "front/picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace front {
namespace {

using std::int64_t;

// A source picture of the given shape, with nothing else said of it.
SourceVideo Shape(int width, int height, int sarNum, int sarDen, double rotation) {
  SourceVideo p;
  p.width = width;
  p.height = height;
  p.sar = {sarNum, sarDen};
  p.rotation = rotation;
  return p;
}

TEST(FitPicture, FitsTheShownPictureCentredWithBarsAndDeclaresAnAllowedAspect) {
  const FixedFrame ntscDvd{720, 480, FrameAspect::kDvd}, palDvd{720, 576, FrameAspect::kDvd};
  const FixedFrame ntscVcd{352, 240, FrameAspect::kVcd}, palVcd{352, 288, FrameAspect::kVcd};
  const FixedFrame psp{480, 272, FrameAspect::kSquare};
  struct Case {
    const char* what;
    SourceVideo source;
    FixedFrame frame;
    PictureFit fit;  // picture w, h, x, y, sar, dar
  };
  const Case cases[] = {
      {"16:9 fills a 16:9 DVD", Shape(1920, 1080, 1, 1, 0), ntscDvd, {720, 480, 0, 0, 32, 27, 16, 9}},
      {"4:3 fills a 4:3 DVD", Shape(640, 480, 1, 1, 0), palDvd, {720, 576, 0, 0, 16, 15, 4, 3}},
      {"the anamorphic DV clip stays 16:9", Shape(720, 480, 32, 27, 0), ntscDvd, {720, 480, 0, 0, 32, 27, 16, 9}},
      {"scope is letterboxed in 16:9", Shape(1920, 804, 1, 1, 0), palDvd, {720, 428, 0, 74, 64, 45, 16, 9}},
      // A phone movie filmed upright, with a rotation matrix: 9:16 in 4:3.
      {"upright phone, quarter turn", Shape(1920, 1080, 1, 1, -90), palDvd, {304, 576, 208, 0, 16, 15, 4, 3}},
      {"upright phone, three quarter turn", Shape(1920, 1080, 1, 1, 270), ntscDvd, {304, 480, 208, 0, 8, 9, 4, 3}},
      {"upright phone without matrix", Shape(1080, 1920, 1, 1, 0), ntscDvd, {304, 480, 208, 0, 8, 9, 4, 3}},
      {"a half turn keeps the shape", Shape(1920, 1080, 1, 1, 180), ntscDvd, {720, 480, 0, 0, 32, 27, 16, 9}},
      {"within a degree counts as a quarter turn",
       Shape(1920, 1080, 1, 1, 89.5),
       ntscDvd,
       {304, 480, 208, 0, 8, 9, 4, 3}},
      {"other angles keep the frame", Shape(1920, 1080, 1, 1, 45), ntscDvd, {720, 480, 0, 0, 32, 27, 16, 9}},
      {"square in 4:3 DVD", Shape(1080, 1080, 1, 1, 0), ntscDvd, {540, 480, 90, 0, 8, 9, 4, 3}},
      // Exactly 14:9 is the first widescreen shape; just below is 4:3.
      {"14:9 is widescreen", Shape(1400, 900, 1, 1, 0), ntscDvd, {630, 480, 44, 0, 32, 27, 16, 9}},
      {"just below 14:9 is 4:3", Shape(1399, 900, 1, 1, 0), ntscDvd, {720, 412, 0, 34, 8, 9, 4, 3}},
      {"a source without pixel aspect is square", Shape(1280, 720, 0, 0, 0), ntscDvd, {720, 480, 0, 0, 32, 27, 16, 9}},
      {"VCD is always 4:3: 16:9 letterboxed", Shape(1920, 1080, 1, 1, 0), ntscVcd, {352, 180, 0, 30, 10, 11, 4, 3}},
      {"VCD PAL, upright phone", Shape(1920, 1080, 1, 1, 90), palVcd, {148, 288, 102, 0, 12, 11, 4, 3}},
      {"PSP: 16:9 nearly fills", Shape(1920, 1080, 1, 1, 0), psp, {480, 270, 0, 0, 1, 1, 30, 17}},
      {"PSP: upright phone", Shape(1080, 1920, 1, 1, 0), psp, {154, 272, 162, 0, 1, 1, 30, 17}},
      {"PSP: anamorphic 720x480 is 16:9", Shape(720, 480, 32, 27, 0), psp, {480, 270, 0, 0, 1, 1, 30, 17}},
      {"PSP: 4:3", Shape(640, 480, 1, 1, 0), psp, {362, 272, 58, 0, 1, 1, 30, 17}},
      // Strips keep at least two pixels of picture, and stay centred.
      {"a 1x8 strip", Shape(1, 8, 1, 1, 0), ntscDvd, {68, 480, 326, 0, 8, 9, 4, 3}},
      {"an 8x1 strip", Shape(8, 1, 1, 1, 0), ntscDvd, {720, 106, 0, 186, 32, 27, 16, 9}},
      {"a 1x1000 strip", Shape(1, 1000, 1, 1, 0), psp, {2, 272, 238, 0, 1, 1, 30, 17}},
      {"a 1000x1 strip", Shape(1000, 1, 1, 1, 0), palVcd, {352, 2, 0, 142, 12, 11, 4, 3}},
  };
  for (const Case& c : cases) {
    const std::optional<PictureFit> fit = FitPicture(c.source, c.frame);
    ASSERT_TRUE(fit.has_value()) << c.what;
    EXPECT_TRUE(*fit == c.fit) << c.what << ": got " << fit->pictureWidth << "x" << fit->pictureHeight << " at "
                               << fit->x << "," << fit->y << ", SAR " << fit->sar.num << ":" << fit->sar.den << ", DAR "
                               << fit->dar.num << ":" << fit->dar.den;
    // Whatever the case: even sizes and bars, inside the frame, centred to
    // a pixel, and the declared aspect is what the frame shows.
    EXPECT_EQ(fit->pictureWidth % 2 + fit->pictureHeight % 2 + fit->x % 2 + fit->y % 2, 0) << c.what;
    EXPECT_LE(fit->x + fit->pictureWidth, c.frame.width) << c.what;
    EXPECT_LE(fit->y + fit->pictureHeight, c.frame.height) << c.what;
    EXPECT_LE(std::abs(c.frame.width - fit->pictureWidth - 2 * fit->x), 2) << c.what;
    EXPECT_LE(std::abs(c.frame.height - fit->pictureHeight - 2 * fit->y), 2) << c.what;
    EXPECT_EQ(int64_t{c.frame.width} * fit->sar.num * fit->dar.den,
              int64_t{c.frame.height} * fit->sar.den * fit->dar.num)
        << c.what;
  }
}

TEST(FitPicture, ShapeIsKeptWithinRounding) {
  // Every shape from 1:8 to 8:1, turned or not, into every fixed frame: the
  // picture as the frame shows it has the source's shape, to within the
  // two-pixel rounding of its smaller side.
  const FixedFrame frames[] = {{720, 480, FrameAspect::kDvd},
                               {720, 576, FrameAspect::kDvd},
                               {352, 240, FrameAspect::kVcd},
                               {352, 288, FrameAspect::kVcd},
                               {480, 272, FrameAspect::kSquare}};
  for (const FixedFrame& frame : frames) {
    for (int w = 100; w <= 800; w += 7) {
      for (const double rotation : {0.0, 90.0}) {
        const SourceVideo source = Shape(w, 100, 1, 1, rotation);
        const std::optional<PictureFit> fit = FitPicture(source, frame);
        ASSERT_TRUE(fit.has_value());
        const double shown = rotation == 0 ? w / 100.0 : 100.0 / w;
        const double sar = fit->sar.Value();
        const double got = fit->pictureWidth * sar / fit->pictureHeight;
        const double slack = 2.0 / std::min(fit->pictureWidth, fit->pictureHeight);
        EXPECT_NEAR(got / shown, 1.0, slack) << frame.width << "x" << frame.height << " from " << w << "x100";
        EXPECT_TRUE(fit->pictureWidth == frame.width || fit->pictureHeight == frame.height);
      }
    }
  }
}

TEST(FitPicture, NothingToFitWithoutASize) {
  const FixedFrame dvd{720, 480, FrameAspect::kDvd};
  for (const SourceVideo& source : {Shape(0, 480, 1, 1, 0), Shape(640, 0, 1, 1, 0), Shape(-2, 480, 1, 1, 0),
                                    Shape(kLargestPictureSide + 1, 480, 1, 1, 0)}) {
    EXPECT_FALSE(FitPicture(source, dvd).has_value()) << source.width << "x" << source.height;
  }
  // A pixel aspect out of reason counts as not given.
  EXPECT_TRUE(FitPicture(Shape(640, 360, kLargestPictureSide + 1, 1, 0), dvd) ==
              FitPicture(Shape(640, 360, 0, 0, 0), dvd));
}

TEST(FitFilter, ScalesPadsAndSetsThePixelAspect) {
  EXPECT_EQ(FitFilter({304, 480, 208, 0, 8, 9, 4, 3}, {720, 480, FrameAspect::kDvd}),
            "scale=304:480,pad=720:480:208:0,setsar=8/9");
}

}  // namespace
}  // namespace front
