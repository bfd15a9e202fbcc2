// The output's frame rate: DVD's and VCD's own, the MPEG-4 formats' from the
// movie's average rate as FFmpeg 4.1 to 7 list it, stills raised, PSP
// brought down to 30, and every rate one MPEG-4 Part 2 can code.
#include "front/rate_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "front/stream_listing.h"

namespace front {
namespace {

// The rate planned for `output` from a movie listed with `videoLine`.
std::string Planned(const std::string& videoLine, const OutputVideo& output) {
  StreamListing listing;
  listing.Feed(videoLine);
  listing.End();
  return RationalText(PlanRate(*listing.Movie().video, output));
}

const OutputVideo kMpeg4{OutputKind::kSourceSize, false, std::nullopt, {}};
const OutputVideo kPsp{OutputKind::kPsp, false, FixedFrame{480, 272, FrameAspect::kSquare}, {}};
const OutputVideo kPalDvd{OutputKind::kDvd, true, FixedFrame{720, 576, FrameAspect::kDvd}, {25, 1}};
const OutputVideo kNtscVcd{OutputKind::kVcd, false, FixedFrame{352, 240, FrameAspect::kVcd}, {30000, 1001}};

// A video line with the rates FFmpeg lists: the average ("fps") and its
// guess from the timestamps ("tbr"), which a variable rate sets apart.
std::string Line51(const std::string& fps, const std::string& tbr) {
  return "  Stream #0:0[0x1]: Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 320x180 [SAR 1:1 DAR "
         "16:9], 300 kb/s, " +
         fps + " fps, " + tbr + " tbr, 90k tbn (default)\n";
}

TEST(PlanRate, TakesTheMoviesAverageRaisesStillsAndBringsPspDown) {
  struct Case {
    const char* what;
    std::string line;
    const char* mpeg4;
    const char* psp;
  };
  const Case cases[] = {
      {"4.1: NTSC film",
       "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], 5000 "
       "kb/s, 23.98 fps, 23.98 tbr, 24k tbn, 47.95 tbc (default)\n",
       "24000/1001", "24000/1001"},
      {"5.1: a phone's variable rate at 90000 ticks: the average, not the ticks", Line51("26.67", "90k"), "2667/100",
       "2667/100"},
      {"5.1: 30 a second", Line51("30", "30"), "30", "30"},
      {"5.1: 59.94", Line51("59.94", "59.94"), "60000/1001", "30000/1001"},
      {"5.1: 50", Line51("50", "50"), "50", "25"},
      {"5.1: 48", Line51("48", "48"), "48", "24"},
      {"5.1: 100", Line51("100", "100"), "100", "25"},
      // 120000/1001 has more ticks than MPEG-4 Part 2 can count.
      {"5.1: 119.88 slow motion", Line51("119.88", "119.88"), "2997/25", "30000/1001"},
      {"5.1: 240 slow motion", Line51("240", "240"), "240", "30"},
      {"7: 239.76 slow motion",
       "  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), 1920x1080, 60112 kb/s, "
       "239.76 fps, 240 tbr, 600 tbn (default)\n",
       "5994/25", "30000/1001"},
      {"5.1: a rate no divisor brings to 30 (a timebase)", Line51("1000", "1k"), "1000", "30000/1001"},
      // Stills: a whole number of repeats of each, up to at least 10.
      {"5.1: one still every 5 s", Line51("0.20", "0.20"), "10", "10"},
      {"5.1: one a second", Line51("1", "1"), "10", "10"},
      {"5.1: a screen recording at 3 a second", Line51("3", "3"), "12", "12"},
      {"5.1: an animation at 8", Line51("8", "8"), "16", "16"},
      {"5.1: 12 stays", Line51("12", "12"), "12", "12"},
      {"5.1: an odd average", Line51("0.33", "0.33"), "1023/100", "1023/100"},
      {"no rate listed: FFmpeg's own",
       "  Stream #0:0[0x1]: Video: h264 (High) (avc1 / 0x31637661), yuv420p, 320x180, 90k tbn\n", "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Planned(c.line, kMpeg4), c.mpeg4) << c.what;
    EXPECT_EQ(Planned(c.line, kPsp), c.psp) << c.what;
    // DVD and VCD have their own, whatever the movie's.
    EXPECT_EQ(Planned(c.line, kPalDvd), "25") << c.what;
    EXPECT_EQ(Planned(c.line, kNtscVcd), "30000/1001") << c.what;
  }
}

}  // namespace
}  // namespace front
