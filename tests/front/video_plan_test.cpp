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

// Filled by position in the tests below, so the order of the members matters. An empty string
// stands for a tag that the source does not carry.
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

// Pixels are square, so width over height is the shape that the fits below start from. Light
// levels are not set here; the PQ test adds them afterwards.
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
  // The plan works with a fraction and not with the listed decimal: the PSP test expects 59.94 to
  // lead to 30000/1001.
  p.frameRate = ListedRate(s.fps);
  return p;
}

// With no fixed frame there is no scale, pad or setsar to expect, so a source that needs no other
// work gets an empty filter.
const OutputVideo kMp4{OutputKind::kSourceSize, false, std::nullopt};
// The frame size does not settle the pixel shape of a DVD: the cases expect setsar=32/27 for a
// 16:9 source and 8/9 for a 4:3 one, and for PAL 64/45 and 16/15.
const OutputVideo kNtscDvd{OutputKind::kDvd, false, FixedFrame{720, 480, FrameAspect::kDvd}};
const OutputVideo kPalDvd{OutputKind::kDvd, true, FixedFrame{720, 576, FrameAspect::kDvd}};
const OutputVideo kPalVcd{OutputKind::kVcd, true, FixedFrame{352, 288, FrameAspect::kVcd}};
const OutputVideo kPsp{OutputKind::kPsp, false, FixedFrame{480, 272, FrameAspect::kSquare}};

// Options are compared as a whole list, so their order counts as well as their values.
const Args kNtscTags = {"-color_primaries", "smpte170m", "-color_trc",   "smpte170m",
                        "-colorspace",      "smpte170m", "-color_range", "tv"};
// PAL has its own primaries and matrix but shares the smpte170m transfer with NTSC.
const Args kPalTags = {"-color_primaries", "bt470bg", "-color_trc",   "smpte170m",
                       "-colorspace",      "bt470bg", "-color_range", "tv"};
const Args kHdTags = {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv"};

// What the frames say of themselves after a conversion.
const std::string kNtscFrames = "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m";
// setparams labels the frames and changes no pixel, so it has to come after the zscale step that
// does the conversion.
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

// EXPECT lets the options be checked even when the filter is wrong, and lets the other cases of a
// table run.
void ExpectPlan(const PlanCase& c) {
  const VideoPlan plan = PlanVideo(Picture(c.source), c.output);
  EXPECT_EQ(plan.filter, c.filter) << c.what;
  EXPECT_EQ(plan.options, c.options) << c.what;
}

// The first list is taken by value, so the caller's stays unchanged. Interlacing options go in
// front of the colour tags, the order in which the plan must give them.
Args Joined(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PlanVideo, ConvertsColoursOnceToWhatThePlayersExpect) {
  const FieldOrder p = FieldOrder::kProgressive;
  const Source hd709{1920, 1080, "h264", "bt709", "bt709", "bt709", false, p, 25};
  const Source hdUntagged{1920, 1080, "h264", "", "", "", false, p, 25};
  // A BT.709 transfer beside a BT.601 matrix calls for no conversion: the chains expected for this
  // source have no zscale.
  const Source sd601{720, 576, "h264", "bt470bg", "bt470bg", "bt709", false, p, 25};
  const Source sdUntagged{640, 480, "mpeg4", "", "", "", false, p, 30};
  // The same tags as the HD source, but at this size the MPEG4 output is expected in BT.601, so
  // here the matrix is converted.
  const Source sd709{720, 480, "h264", "bt709", "bt709", "bt709", false, p, 30};
  // Only the range needs work. The missing primaries and transfer must not bring in the
  // linear-light steps.
  const Source fullRange{1920, 1080, "h264", "bt709", "", "", true, p, 30};
  const Source hlg{1920, 1080, "hevc", "bt2020nc", "bt2020", "arib-std-b67", false, p, 30};
  const Source wideSdr{1920, 1080, "hevc", "bt2020nc", "bt2020", "bt2020-10", false, p, 25};
  // Reference white is 203 cd/m2, so a peak of 1000 becomes 1000 / 203 = 4.926 for tonemap.
  const std::string hdrIn = "min=bt2020nc:rin=tv:tin=arib-std-b67:pin=bt2020:t=linear:npl=203:p=bt709";
  // On a PAL DVD with 16/15 pixels, 720 square columns shrink to 675, made even as 676, and (720 -
  // 676) / 2 = 22 go to the left bar. On the VCD they become 330, and the 11 left on each side is
  // lowered to 10, because yuv420p chroma covers two columns and two rows. For the PSP, a bar of 1
  // row becomes 0 in the same way.
  const PlanCase cases[] = {
      // Nothing to do: no filter, and the tags FFmpeg carries over are right.
      {"HD BT.709 into MPEG4", hd709, kMp4, "", {}},
      {"HD untagged into MPEG4 (players read it as BT.709)", hdUntagged, kMp4, "", {}},
      {"SD untagged into MPEG4 (players read it as BT.601)", sdUntagged, kMp4, "", {}},
      // The picture is only fitted, but the BT.601 formats always say BT.601.
      {"SD BT.601 into a PAL DVD", sd601, kPalDvd, "scale=676:576,pad=720:576:22:0,setsar=16/15", kPalTags},
      {"SD BT.601 into a PAL VCD", sd601, kPalVcd, "scale=330:288,pad=352:288:10:0,setsar=12/11", kPalTags},
      // Matrix and range, with the fit's scaling in the same step.
      {"HD into a PAL DVD", hd709, kPalDvd,
       "zscale=w=720:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," + kPalFrames +
           ",pad=720:576:0:0,setsar=64/45",
       kPalTags},
      {"HD untagged into an NTSC DVD", hdUntagged, kNtscDvd,
       "zscale=w=720:h=480:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames +
           ",pad=720:480:0:0,setsar=32/27",
       kNtscTags},
      {"HD into PSP", hd709, kPsp,
       "zscale=w=480:h=270:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames +
           ",pad=480:272:0:0,setsar=1/1",
       kNtscTags},
      {"SD tagged BT.709 into MPEG4", sd709, kMp4,
       "zscale=min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p," + kNtscFrames, kNtscTags},
      {"full range into MPEG4", fullRange, kMp4, "zscale=min=bt709:rin=pc:m=bt709:r=tv,format=yuv420p," + kHdFrames,
       kHdTags},
      // Wide primaries converted in linear light.
      {"BT.2020 SDR into MPEG4", wideSdr, kMp4,
       "zscale=min=bt2020nc:rin=tv:tin=bt2020-10:pin=bt2020:m=bt709:t=bt709:r=tv:p=bt709,format=yuv420p," + kHdFrames,
       kHdTags},
      // HDR: tone-mapped, HLG's peak is its nominal 1000 cd/m2.
      {"HLG into MPEG4", hlg, kMp4,
       "zscale=" + hdrIn +
           ",format=gbrpf32le,tonemap=mobius:param=0.6:desat=0:peak=4.926,zscale=min=gbr:tin=linear:pin=bt709:npl=203:"
           "m=bt709:t=bt709:r=tv,format=yuv420p," +
           kHdFrames,
       kHdTags},
      {"HLG into a PAL DVD", hlg, kPalDvd,
       "zscale=w=720:h=576:" + hdrIn +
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
  struct Case {
    // Both are in cd/m2, with 0 for a value that the source does not give.
    double contentLight, masteringPeak;
    const char* peak;
  };
  // Each peak is a brightness over 203. 1500 gives 7.389 and wins over the display's 4000, which
  // gives 19.7 when it stands alone. 100 would fall below 1 and is raised to it, and 1e6 is held
  // to 10000, which gives 49.26. The comma in "peak=1," keeps a longer number from matching.
  const Case cases[] = {{1500, 4000, "peak=7.389"},
                        {0, 4000, "peak=19.7"},
                        {0, 0, "peak=4.926"},
                        {100, 0, "peak=1,"},
                        {0, 1e6, "peak=49.26"}};
  // HLG in BT.709's primaries (as some cameras record it): no primaries to
  // convert.
  const std::string hlg709 =
      PlanVideo(Picture({1920, 1080, "h264", "bt709", "bt709", "arib-std-b67", false, FieldOrder::kProgressive, 25}),
                kMp4)
          .filter;
  // The transfer alone has to bring in the step to linear light, as this matrix and these
  // primaries are plain BT.709.
  EXPECT_NE(hlg709.find("tin=arib-std-b67:pin=bt709:t=linear"), std::string::npos) << hlg709;
  for (const Case& c : cases) {
    SourceVideo pq =
        Picture({3840, 2160, "hevc", "bt2020nc", "bt2020", "smpte2084", false, FieldOrder::kProgressive, 24});
    pq.colour.contentLightMax = c.contentLight;
    pq.colour.masteringPeak = c.masteringPeak;
    const std::string filter = PlanVideo(pq, kMp4).filter;
    EXPECT_NE(filter.find(c.peak), std::string::npos) << filter;
    EXPECT_NE(filter.find("tin=smpte2084"), std::string::npos) << filter;
  }
}

TEST(PlanVideo, KeepsFieldsOnDvdAndDeinterlacesEverythingElse) {
  const FieldOrder tff = FieldOrder::kTopFirst, p = FieldOrder::kProgressive;
  // Colour needs nothing in these, so the fields stand out.
  const Source camcorder{1920, 1080, "h264", "bt709", "bt709", "bt709", false, tff, 29.97};
  // 1440x1080 with square pixels is 4:3, so it fills the 4:3 DVD and VCD frames and its pads add
  // no bars.
  const Source camcorder50{1440, 1080, "h264", "bt709", "bt709", "bt709", false, tff, 25};
  // The source is declared progressive, so the codec alone has to bring in bottom field first.
  const Source dvUnsaid{720, 480, "dvvideo", "", "", "", false, p, 29.97};
  // send_frame gives one frame for each frame read and keeps the rate. The cases that change the
  // rate use send_field, which gives one for each field and so doubles it.
  const std::string deinterlace = "bwdif=mode=send_frame:parity=tff:deint=all";
  // DV on an NTSC DVD is 640 / 1.5, about 427 rows high, and becomes 428, or 214 in each field;
  // the 13 rows left above are lowered to 12. Where the rate changes, every frame at 50 or 59.94
  // is split into two fields, top first. Of each four, select keeps number 0, the top of one
  // frame, and number 3, the bottom of the next, so weave joins two moments in time and halves the
  // rate. The -top option has to agree with weave's first field.
  const PlanCase cases[] = {
      {"1080i into MPEG4: deinterlaced, one frame per frame", camcorder, kMp4, deinterlace, {}},
      {"1440x1080i into a VCD: deinterlaced before scaling", camcorder50, kPalVcd,
       deinterlace + ",zscale=w=352:h=288:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," + kPalFrames +
           ",pad=352:288:0:0,setsar=12/11",
       kPalTags},
      {"DV into MPEG4: bottom first, whatever the container said",
       dvUnsaid,
       kMp4,
       "bwdif=mode=send_frame:parity=bff:deint=all",
       {}},
      {"DV into an NTSC DVD: each field on its own, woven again bottom first; bars of whole chroma rows", dvUnsaid,
       kNtscDvd, "setfield=bff,separatefields,scale=720:214,pad=720:240:0:12,weave=first_field=bottom,setsar=8/9",
       Joined({"-flags:v", "+ildct+ilme", "-top", "0"}, kNtscTags)},
      {"1080i 25 into a PAL DVD: same rate, fields kept, bars in whole chroma rows", camcorder50, kPalDvd,
       "setfield=tff,separatefields,zscale=w=720:h=288:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p," + kPalFrames +
           ","
           "pad=720:288:0:0,weave=first_field=top,setsar=16/15",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kPalTags)},
      {"DV into a PAL DVD: each field a frame, rate changed, fields taken again", dvUnsaid, kPalDvd,
       "bwdif=mode=send_field:parity=bff:deint=all,scale=720:512,pad=720:576:0:32,fps=50,setfield=tff,"
       "separatefields,select='eq(mod(n,4),0)+eq(mod(n,4),3)',weave=first_field=top,setsar=16/15",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kPalTags)},
      {"1080i 25 into an NTSC DVD: each field a frame, up to 59.94 fields, taken again top first", camcorder50,
       kNtscDvd,
       "bwdif=mode=send_field:parity=tff:deint=all,zscale=w=720:h=480:min=bt709:rin=tv:m=smpte170m:r=tv,format="
       "yuv420p," +
           kNtscFrames +
           ",pad=720:480:0:0,fps=60000/1001,setfield=tff,separatefields,select='eq(mod(n,4),0)+eq(mod(n,4),3)',"
           "weave=first_field=top,setsar=8/9",
       Joined({"-flags:v", "+ildct+ilme", "-top", "1"}, kNtscTags)},
  };
  for (const PlanCase& c : cases) ExpectPlan(c);
}

// A progressive source (or one that says nothing, unless it is DV) gets no
// field work in any output: what it got before fields were looked at.
TEST(PlanVideo, LeavesTheFieldsOfAProgressiveSourceAlone) {
  const OutputVideo outputs[] = {kMp4, kNtscDvd, kPalDvd, kPalVcd, kPsp};
  // dvvideo is not in this list, because DV gets field work even when it is declared progressive.
  for (const char* codec : {"h264", "hevc", "prores", "mpeg2video"}) {
    for (const double fps : {23.976, 25.0, 29.97, 50.0}) {
      for (const OutputVideo& output : outputs) {
        const VideoPlan plan = PlanVideo(
            Picture({1920, 1080, codec, "bt709", "bt709", "bt709", false, FieldOrder::kProgressive, fps}), output);
        // These are looked for as substrings of the whole chain, so a filter is found wherever it
        // stands in it.
        for (const char* fieldWork : {"bwdif", "separatefields", "weave", "setfield", "select"}) {
          EXPECT_EQ(plan.filter.find(fieldWork), std::string::npos) << codec << " " << fps << ": " << plan.filter;
        }
        // Colour tags may still be present; only the interlacing options are ruled out.
        for (const std::string& option : plan.options) {
          EXPECT_TRUE(option != "-flags:v" && option != "-top") << codec << " " << fps;
        }
      }
    }
  }
}

// A PSP plays at most 30 frames a second: the smallest whole divisor that
// gets there.
TEST(PlanVideo, BringsAPspMovieDownTo30FramesASecond) {
  // Exactly 30 is allowed and stays. 100 / 3 is still above 30, so 100 is divided by 4 and gives
  // 25; 119.88 / 4 gives 30000/1001. 1000 does not follow the divisor, which would be 34 and give
  // about 29.41: 30000/1001 is expected for it.
  const std::pair<double, const char*> cases[] = {
      {29.97, ""},
      {30, ""},
      {25, ""},
      {59.94, "fps=30000/1001"},
      {60, "fps=30"},
      {50, "fps=25"},
      {120, "fps=30"},
      {119.88, "fps=30000/1001"},
      {48, "fps=24"},
      {100, "fps=25"},
      {1000, "fps=30000/1001"},
  };
  for (const auto& [fps, expected] : cases) {
    // An SD BT.601 source, so that only the fit and the rate are planned.
    SourceVideo s =
        Picture({640, 480, "h264", "smpte170m", "smpte170m", "smpte170m", false, FieldOrder::kProgressive, fps});
    const std::string filter = PlanVideo(s, kPsp).filter;
    // A 4:3 picture 272 rows high is 362.67 columns wide, cut to 362, and the left bar of 59 is
    // lowered to an even 58.
    const std::string fit = "scale=362:272,pad=480:272:58:0,setsar=1/1";
    // An empty expectation means no fps filter, and then no comma either. The rate comes before
    // the fit, so dropped frames are never scaled.
    EXPECT_EQ(filter, std::string(expected) + (*expected ? "," : "") + fit) << fps;
  }
}

}  // namespace
}  // namespace front
