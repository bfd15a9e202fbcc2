// The one video filter chain of a conversion: what each source gets in each
// kind of output (fields, colour, shape, rate). What FFmpeg then makes of
// these chains is measured from real files by front_look_tests.
#include "front/video_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace front {
namespace {

using Args = std::vector<std::string>;

// Aggregate filled by position in the tests below, so the order of the members matters: the three
// colour strings have the same type and would swap without a compiler error.
struct Source {
  int width, height;
  const char* codec;
  const char* matrix;  // matrix, primaries and transfer alike unless given
  const char* primaries;
  const char* transfer;
  bool fullRange;
  FieldOrder fields;
  double fps;
};

// Builds the listing a source would have, always with square pixels. What Source has no member
// for, such as rotation, another pixel aspect or HDR light levels, a test sets on the result
// afterwards.
SourceVideo Picture(const Source& s) {
  SourceVideo p;
  p.width = s.width;
  p.height = s.height;
  p.sar = {1, 1};
  p.codec = s.codec;
  p.colour.matrix = s.matrix;
  p.colour.primaries = s.primaries;
  p.colour.transfer = s.transfer;
  p.colour.fullRange = s.fullRange;
  p.fields = s.fields;
  // The rounded decimal goes through ListedRate, so 29.97 here ends up as the exact fraction
  // 30000/1001 in the chains expected below.
  p.frameRate = ListedRate(s.fps);
  return p;
}

// No fixed frame and an empty rate: the size and rate follow the source, apart from the limits
// tested in the last test.
const OutputVideo kMp4{OutputKind::kSourceSize, false, std::nullopt, {}};
// The fixed-frame outputs with false here are tagged as kNtscTags when their colours are set,
// those with true as kPalTags. The DVD frame has no single pixel aspect: a wide picture gets 32/27
// in 720x480 and 64/45 in 720x576, a narrower one 8/9 and 16/15.
const OutputVideo kNtscDvd{OutputKind::kDvd, false, FixedFrame{720, 480, FrameAspect::kDvd}, {30000, 1001}};
const OutputVideo kPalDvd{OutputKind::kDvd, true, FixedFrame{720, 576, FrameAspect::kDvd}, {25, 1}};
const OutputVideo kPalVcd{OutputKind::kVcd, true, FixedFrame{352, 288, FrameAspect::kVcd}, {25, 1}};
// The frame is fixed but the rate is not: a 25 fps source stays at 25, while 240 fps comes down to
// 30.
const OutputVideo kPsp{OutputKind::kPsp, false, FixedFrame{480, 272, FrameAspect::kSquare}, {}};

// The rate change every chain starts with (after a deinterlacer).
const std::string k25 = "fps=25:start_time=0,";
// The trailing comma lets the next filter be appended directly. A chain that ends with the rate
// must be written without it, or the exact comparison fails.
const std::string k30 = "fps=30:start_time=0,";
const std::string kNtsc = "fps=30000/1001:start_time=0,";

// A movie of `seconds` (0: its length not listed) with `video`.
SourceMovie Movie(const SourceVideo& video, double seconds = 0) {
  SourceMovie movie;
  // A length of 0 leaves the hold (tpad and trim) out of the chain, which is why the colour and
  // field cases, using the default, show none.
  movie.duration = seconds;
  movie.video = video;
  return movie;
}

// Compared element by element with the plan's options, so the order of the pairs is part of what
// is expected.
const Args kNtscTags = {"-color_primaries", "smpte170m", "-color_trc",   "smpte170m",
                        "-colorspace",      "smpte170m", "-color_range", "tv"};
// Differs from the NTSC set in primaries and matrix only; the transfer is smpte170m in both.
const Args kPalTags = {"-color_primaries", "bt470bg", "-color_trc",   "smpte170m",
                       "-colorspace",      "bt470bg", "-color_range", "tv"};
const Args kHdTags = {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv"};

// What the frames say of themselves after a conversion.
const std::string kNtscFrames = "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m";
// These carry the same values as the option lists above. A change to one must be made in the
// other, or frames and stream would be expected to disagree.
const std::string kPalFrames = "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg";
const std::string kHdFrames = "setparams=range=tv:color_primaries=bt709:color_trc=bt709:colorspace=bt709";

// A source into an output, and the plan it gets.
struct PlanCase {
  const char* what;
  Source source;
  OutputVideo output;
  std::string filter;
  Args options;
};

// Compares the whole chain as text, so the order of the filters and of their arguments is checked
// too. Both checks are EXPECT, so a wrong filter does not hide wrong options.
void ExpectPlan(const PlanCase& c) {
  const VideoPlan plan = PlanVideo(Movie(Picture(c.source)), c.output);
  EXPECT_EQ(plan.filter, c.filter) << c.what;
  EXPECT_EQ(plan.options, c.options) << c.what;
}

// Takes the first list by value and appends to that copy, leaving the shared tag constants
// unchanged. The field options come first because the plan lists them before the colour tags.
Args Joined(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PlanVideo, ConvertsColoursOnceToWhatThePlayersExpect) {
  const FieldOrder p = FieldOrder::kProgressive;
  const Source hd709{1920, 1080, "h264", "bt709", "bt709", "bt709", false, p, 25};
  const Source hdUntagged{1920, 1080, "h264", "", "", "", false, p, 25};
  const Source sd601{720, 576, "h264", "bt470bg", "bt470bg", "bt709", false, p, 25};
  const Source sdUntagged{640, 480, "mpeg4", "", "", "", false, p, 30};
  // The tag differs from the BT.601 that players assume at this size, so even an output that keeps
  // the size gets a matrix conversion. The same tags at 1920x1080 need none.
  const Source sd709{720, 480, "h264", "bt709", "bt709", "bt709", false, p, 30};
  // Only the matrix is named here; the range alone forces the conversion (rin=pc to r=tv), after
  // which all three colour tags are written out.
  const Source fullRange{1920, 1080, "h264", "bt709", "", "", true, p, 30};
  const Source hlg{1920, 1080, "hevc", "bt2020nc", "bt2020", "arib-std-b67", false, p, 30};
  const Source wideSdr{1920, 1080, "hevc", "bt2020nc", "bt2020", "bt2020-10", false, p, 25};
  // The part shared by both HLG cases; when the picture is also fitted, w and h go in front of it.
  // With npl=203, linear 1.0 stands for 203 cd/m2, so a peak of 1000 cd/m2 becomes 1000/203 =
  // 4.926 in the tonemap step.
  const std::string hdrIn = "min=bt2020nc:rin=tv:tin=arib-std-b67:pin=bt2020:t=linear:npl=203:p=bt709";
  // Fits keep the shape as shown and use even sizes and offsets for the halved chroma of yuv420p.
  // Example: 720x576 with square pixels is 1.25 wide; at 16/15 in 576 lines that is 675, made 676,
  // with bars of (720-676)/2 = 22. In the VCD the width is 330 and the bar of 11 becomes 10. For
  // PSP, 1920x1080 gives 480x270, and the bar of 1 becomes 0.
  const PlanCase cases[] = {
      // Nothing to do but the rate, and the tags FFmpeg carries over are right.
      {"HD BT.709 into MPEG4", hd709, kMp4, "fps=25:start_time=0", {}},
      {"HD untagged into MPEG4 (players read it as BT.709)", hdUntagged, kMp4, "fps=25:start_time=0", {}},
      {"SD untagged into MPEG4 (players read it as BT.601)", sdUntagged, kMp4, "fps=30:start_time=0", {}},
      // The picture is only fitted, but the BT.601 formats always say BT.601.
      {"SD BT.601 into a PAL DVD", sd601, kPalDvd, k25 + "scale=676:576,pad=720:576:22:0,setsar=16/15", kPalTags},
      {"SD BT.601 into a PAL VCD", sd601, kPalVcd, k25 + "scale=330:288,pad=352:288:10:0,setsar=12/11", kPalTags},
      // Matrix and range, with the fit's scaling in the same step.
      {"HD into a PAL DVD", hd709, kPalDvd,
       k25 + "zscale=w=720:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," + kPalFrames +
           ",pad=720:576:0:0,setsar=64/45",
       kPalTags},
      {"HD untagged into an NTSC DVD", hdUntagged, kNtscDvd,
       kNtsc + "zscale=w=720:h=480:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames +
           ",pad=720:480:0:0,setsar=32/27",
       kNtscTags},
      {"HD into PSP", hd709, kPsp,
       k25 + "zscale=w=480:h=270:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames +
           ",pad=480:272:0:0,setsar=1/1",
       kNtscTags},
      {"SD tagged BT.709 into MPEG4", sd709, kMp4,
       k30 + "zscale=min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames, kNtscTags},
      {"full range into MPEG4", fullRange, kMp4,
       k30 + "zscale=min=bt709:rin=pc:m=bt709:r=tv,format=yuv420p," + kHdFrames, kHdTags},
      // Wide primaries converted in linear light.
      {"BT.2020 SDR into MPEG4", wideSdr, kMp4,
       k25 + "zscale=min=bt2020nc:rin=tv:tin=bt2020-10:pin=bt2020:m=bt709:t=bt709:r=tv:p=bt709,format=yuv420p," +
           kHdFrames,
       kHdTags},
      // HDR: tone-mapped, HLG's peak is its nominal 1000 cd/m2.
      {"HLG into MPEG4", hlg, kMp4,
       k30 + "zscale=" + hdrIn +
           ",format=gbrpf32le,tonemap=mobius:param=0.6:desat=0:peak=4.926,zscale=min=gbr:tin=linear:pin=bt709:npl=203:"
           "m=bt709:t=bt709:r=tv,format=yuv420p," +
           kHdFrames,
       kHdTags},
      {"HLG into a PAL DVD", hlg, kPalDvd,
       k25 + "zscale=w=720:h=576:" + hdrIn +
           ",format=gbrpf32le,tonemap=mobius:param=0.6:desat=0:peak=4.926,zscale=min=gbr:tin=linear:pin=bt709:npl=203:"
           "m=bt470bg:t=smpte170m:r=tv,format=yuv420p," +
           kPalFrames + ",pad=720:576:0:0,setsar=64/45",
       kPalTags},
  };
  for (const PlanCase& c : cases) ExpectPlan(c);
}

// PQ's peak: the content's brightest pixel, else the mastering display's,
// else 1000 cd/m2; never below reference white.
TEST(PlanVideo, TonesPqDownFromThePeakTheSourceSays) {
  // Light levels in cd/m2, where 0 means the source does not state one. The expected text is the
  // level divided by the 203 of reference white.
  struct Case {
    double contentLight, masteringPeak;
    const char* peak;
  };
  // 1500/203 = 7.389 wins over the mastering display's 4000, which alone gives 19.7. 100/203 would
  // be below 1 and is raised to it; the comma in that text keeps it from matching a longer number
  // such as 19.7. The absurd 1e6 is held to 10000 cd/m2, the top of PQ, giving 49.26.
  const Case cases[] = {{1500, 4000, "peak=7.389"},
                        {0, 4000, "peak=19.7"},
                        {0, 0, "peak=4.926"},
                        {100, 0, "peak=1,"},
                        {0, 1e6, "peak=49.26"}};
  // HLG in BT.709's primaries (as some cameras record it): no primaries to
  // convert.
  const std::string hlg709 =
      PlanVideo(
          Movie(Picture({1920, 1080, "h264", "bt709", "bt709", "arib-std-b67", false, FieldOrder::kProgressive, 25})),
          kMp4)
          .filter;
  // The transfer alone has to send a source through linear light: matrix and primaries here are
  // plain BT.709, which on their own would need no conversion at this size.
  EXPECT_NE(hlg709.find("tin=arib-std-b67:pin=bt709:t=linear"), std::string::npos) << hlg709;
  for (const Case& c : cases) {
    // Built anew for each case, so that no light level carries over from the one before.
    SourceVideo pq =
        Picture({3840, 2160, "hevc", "bt2020nc", "bt2020", "smpte2084", false, FieldOrder::kProgressive, 24});
    pq.colour.contentLightMax = c.contentLight;
    pq.colour.masteringPeak = c.masteringPeak;
    const std::string filter = PlanVideo(Movie(pq), kMp4).filter;
    // Only the fragments that depend on the case are looked for; the full HDR chain is compared in
    // the HLG cases above.
    EXPECT_NE(filter.find(c.peak), std::string::npos) << filter;
    EXPECT_NE(filter.find("tin=smpte2084"), std::string::npos) << filter;
  }
}

TEST(PlanVideo, KeepsFieldsOnDvdAndDeinterlacesEverythingElse) {
  const FieldOrder tff = FieldOrder::kTopFirst, p = FieldOrder::kProgressive;
  // Colour needs nothing in these, so the fields stand out.
  const Source camcorder{1920, 1080, "h264", "bt709", "bt709", "bt709", false, tff, 29.97};
  // Square pixels make 1440x1080 a 4:3 picture, so it fills the VCD and both DVD frames without
  // bars. Its 25 frames match PAL, where the fields can be kept, but not NTSC, where they must be
  // resampled.
  const Source camcorder50{1440, 1080, "h264", "bt709", "bt709", "bt709", false, tff, 25};
  // Listed as progressive on purpose: the codec name has to override that and give bottom first.
  const Source dvUnsaid{720, 480, "dvvideo", "", "", "", false, p, 29.97};
  // send_frame gives one frame for each frame read, so the rate stays; the DVD cases that change
  // rate use send_field, which gives one per field. deint=all treats every frame, even those not
  // flagged as interlaced.
  const std::string deinterlace = "bwdif=mode=send_frame:parity=tff:deint=all";
  // When a DVD changes the rate, the fields are retaken. In the PAL case 50 frames a second split
  // into 100 fields, top first: frame A gives n=0,1 and frame B n=2,3. Keeping 0 and 3 takes A's
  // top and B's bottom, woven into one of 25 frames, so motion stays at 50 steps a second. With
  // fields kept, sizes are per field: DV in NTSC is 427 lines high, so 214 per field, and the bar
  // of 13 becomes 12.
  const PlanCase cases[] = {
      {"1080i into MPEG4: deinterlaced, one frame per frame",
       camcorder,
       kMp4,
       deinterlace + ",fps=30000/1001:start_time=0",
       {}},
      {"1440x1080i into a VCD: deinterlaced before the rate and the scaling", camcorder50, kPalVcd,
       deinterlace + "," + k25 + "zscale=w=352:h=288:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," + kPalFrames +
           ",pad=352:288:0:0,setsar=12/11",
       kPalTags},
      {"DV into MPEG4: bottom first, whatever the container said",
       dvUnsaid,
       kMp4,
       "bwdif=mode=send_frame:parity=bff:deint=all," + kNtsc.substr(0, kNtsc.size() - 1),
       {}},
      {"DV into an NTSC DVD: each field on its own, woven again bottom first; bars of whole chroma rows", dvUnsaid,
       kNtscDvd,
       kNtsc + "setfield=bff,separatefields,scale=720:214,pad=720:240:0:12,weave=first_field=bottom,setsar=8/9",
       Joined({"-flags:v", "+ildct+ilme", "-top", "0"}, kNtscTags)},
      {"1080i 25 into a PAL DVD: same rate, fields kept, bars in whole chroma rows", camcorder50, kPalDvd,
       k25 + "setfield=tff,separatefields,zscale=w=720:h=288:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," +
           kPalFrames +
           ","
           "pad=720:288:0:0,weave=first_field=top,setsar=16/15",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kPalTags)},
      {"DV into a PAL DVD: each field a frame, rate changed, fields taken again", dvUnsaid, kPalDvd,
       "bwdif=mode=send_field:parity=bff:deint=all,fps=50:start_time=0,scale=720:512,pad=720:576:0:32,setfield=tff,"
       "separatefields,select='eq(mod(n,4),0)+eq(mod(n,4),3)',weave=first_field=top,setsar=16/15",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kPalTags)},
      {"1080i 25 into an NTSC DVD: each field a frame, up to 59.94 fields, taken again top first", camcorder50,
       kNtscDvd,
       "bwdif=mode=send_field:parity=tff:deint=all,fps=60000/1001:start_time=0,zscale=w=720:h=480:min=bt709:rin=tv:"
       "m=smpte170m:r=tv,format=yuv420p," +
           kNtscFrames +
           ",pad=720:480:0:0,setfield=tff,separatefields,select='eq(mod(n,4),0)+eq(mod(n,4),3)',"
           "weave=first_field=top,setsar=8/9",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kNtscTags)},
  };
  for (const PlanCase& c : cases) ExpectPlan(c);
}

// A progressive source (or one that says nothing, unless it is DV) gets no
// field work in any output: what it got before fields were looked at.
TEST(PlanVideo, LeavesTheFieldsOfAProgressiveSourceAlone) {
  // Both DVDs are included because they are the outputs that add field work for interlaced
  // sources.
  const OutputVideo outputs[] = {kMp4, kNtscDvd, kPalDvd, kPalVcd, kPsp};
  // dvvideo is left out, since that codec counts as bottom first even when listed as progressive.
  for (const char* codec : {"h264", "hevc", "prores", "mpeg2video"}) {
    // Some of these rates equal a DVD's and some do not, so both the chains that keep the rate and
    // those that change it are covered.
    for (const double fps : {23.976, 25.0, 29.97, 50.0}) {
      for (const OutputVideo& output : outputs) {
        const VideoPlan plan = PlanVideo(
            Movie(Picture({1920, 1080, codec, "bt709", "bt709", "bt709", false, FieldOrder::kProgressive, fps})),
            output);
        for (const char* fieldWork : {"bwdif", "separatefields", "weave", "setfield", "select"}) {
          EXPECT_EQ(plan.filter.find(fieldWork), std::string::npos) << codec << " " << fps << ": " << plan.filter;
        }
        // The encoder's interlaced flags are separate from the filters and could be left on by
        // themselves, so they are checked too.
        for (const std::string& option : plan.options) {
          EXPECT_TRUE(option != "-flags:v" && option != "-top") << codec << " " << fps;
        }
      }
    }
  }
}

// The rate changed at the head of the chain, so that only the frames kept
// are scaled; the picture held to the movie's end; the MPEG-4 formats' sizes.
TEST(PlanVideo, ChangesTheRateFirstHoldsThePictureAndSizesItForMpeg4) {
  const FieldOrder p = FieldOrder::kProgressive;
  // SD BT.601, so that only the rate, the hold and the size are planned.
  auto source = [&](int w, int h, double fps) {
    // These tags also pass into a PAL DVD without a zscale step, though that output is tagged
    // bt470bg.
    return Source{w, h, "h264", "smpte170m", "smpte170m", "smpte170m", false, p, fps};
  };
  struct Case {
    const char* what;
    // A finished SourceVideo rather than a Source, because rotation, pixel aspect and a missing
    // rate are set after Picture.
    SourceVideo video;
    double seconds;
    OutputVideo output;
    std::string filter;
  };
  // Stored as 241x321 but shown as 321x241 after the quarter turn, so the expected size is
  // 320x240, not 240x320.
  SourceVideo upright = Picture(source(241, 321, 30));
  upright.rotation = -90;
  SourceVideo anamorphic = Picture(source(721, 480, 29.97));
  anamorphic.sar = {8, 9};
  // A rate of 0 stands for one that is not listed. Without it the plan has neither fps nor hold,
  // even for a movie of 10 s.
  SourceVideo unrated = Picture(source(640, 480, 0));
  // 640x480 in 272 lines is 362.67 wide, made 362; the bar of 59 at each side becomes 58 to stay
  // even.
  const std::string fit = "scale=362:272,pad=480:272:58:0,setsar=1/1";
  // The hold clones the last frame for the movie's full length, then trims at that length. For the
  // still, 4.04 s are added after the picture's own end and the trim cuts everything past 4.04, so
  // the result is right however early the picture stops. Width is limited to 8190: the panorama's
  // height would be 511.4 and stays at 512.
  const Case cases[] = {
      {"a 60 s movie at 30 fps into a PAL DVD", Picture(source(720, 576, 30)), 60, kPalDvd,
       "fps=25:start_time=0,tpad=stop_mode=clone:stop_duration=60.00,trim=end=60.00,scale=676:576,pad=720:576:22:0,"
       "setsar=16/15"},
      {"a still under a 4 s song, into MPEG4: 10 frames a second, held", Picture(source(640, 480, 1)), 4.04, kMp4,
       "fps=10:start_time=0,tpad=stop_mode=clone:stop_duration=4.04,trim=end=4.04"},
      {"240 fps slow motion into PSP", Picture(source(640, 480, 240)), 0, kPsp, "fps=30:start_time=0," + fit},
      {"an odd size into MPEG4: the nearest even size, square pixels kept", Picture(source(321, 241, 29.97)), 0, kMp4,
       kNtsc + "scale=320:240,setsar=1/1"},
      {"an odd size turned upright: sized as shown", upright, 0, kMp4, k30 + "scale=320:240,setsar=1/1"},
      {"an odd anamorphic size keeps its pixel aspect", anamorphic, 0, kMp4, kNtsc + "scale=720:480,setsar=8/9"},
      {"a panorama too wide for MPEG-4, scaled down whole", Picture(source(8200, 512, 10)), 0, kMp4,
       "fps=10:start_time=0,scale=8190:512,setsar=1/1"},
      {"a rate the listing does not give: FFmpeg's own, nothing held", unrated, 10, kMp4, ""},
      {"... but a DVD has its own", unrated, 0, kPalDvd, k25 + "scale=720:576,pad=720:576:0:0,setsar=16/15"},
  };
  for (const Case& c : cases) {
    const VideoPlan plan = PlanVideo(Movie(c.video, c.seconds), c.output);
    EXPECT_EQ(plan.filter, c.filter) << c.what;
  }
  // The stream mapped is the movie's video, wherever it is listed.
  SourceMovie movie = Movie(Picture(source(640, 480, 25)));
  // Any index other than 0 shows that the plan takes the listed one instead of assuming the first
  // stream.
  movie.video->index = 2;
  EXPECT_EQ(PlanVideo(movie, kMp4).stream, 2);
  // A movie without video still yields a plan, with -1 for no stream to map.
  EXPECT_EQ(PlanVideo(SourceMovie{}, kMp4).stream, -1);
}

}  // namespace
}  // namespace front
