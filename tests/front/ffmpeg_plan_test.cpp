// What the front has FFmpeg do for a command line, through its one entry
// point with a fake listing of the source: the options mapped, the source
// listed only for a conversion, the picture fitted to the fixed frames and
// turned to its players' colours, PSP's silent track, and no run for a
// source without picture.
#include "front/ffmpeg_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "front/picture_fit.h"

namespace front {
namespace {

using Args = std::vector<std::string>;

// The plan for `frontArgs` when FFmpeg lists the source as `listing`, with
// the arguments of every listing it asked for in `listed`.
FfmpegRun Planned(const Args& frontArgs, const std::string& listing = "", std::vector<Args>* listed = nullptr) {
  return PlanFfmpegRun(frontArgs, [&](const Args& listArgs, StreamListing& read) {
    if (listed) listed->push_back(listArgs);
    read.Feed(listing);
  });
}

// An untagged HD movie filmed upright on a phone (a rotation matrix), with
// and without sound. To its players it is BT.709.
const std::string kPhone =
    "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
    "25 fps\n    Side data:\n      displaymatrix: rotation of -90.00 degrees\n";
const std::string kSound = "  Stream #0:1[0x2](und): Audio: aac (LC), 48000 Hz, stereo\n";

const Args kPsp = {"-i",  "s.mov", "-y",    "-f",  "psp", "-vcodec", "mpeg4", "-b", "800k",    "-acodec",
                   "aac", "-ar",   "44100", "-ab", "56k", "-ac",     "2",     "-s", "480x272", "o.psp.mp4"};

// ---------------------------------------------------------------- options

TEST(PlanFfmpegRun, MapsOnlyWhatTodaysFfmpegLacks) {
  struct Case {
    const char* what;
    Args in;
    Args mapped;  // after the options the front always adds
  };
  const Case cases[] = {
      {"probe", {"-i", "/m/a b.mov"}, {"-i", "/m/a b.mov"}},
      {"MPEG4",
       {"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "-acodec", "libfaac", "-ab", "128000", "-ar", "48000",
        "-ac", "2", "o.mp4"},
       {"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b:v", "800k", "-acodec", "aac", "-ab", "128000", "-ar", "48000",
        "-ac", "2", "o.mp4"}},
      {"DivX keeps libmp3lame and the tag",
       {"-i",    "s.mov",   "-y",         "-vtag", "DIVX",   "-f",  "avi",   "-vcodec", "mpeg4", "-b",
        "1500k", "-acodec", "libmp3lame", "-ab",   "128000", "-ar", "48000", "-ac",     "2",     "o.divx"},
       {"-i",    "s.mov",   "-y",         "-vtag", "DIVX",   "-f",  "avi",   "-vcodec", "mpeg4", "-b:v",
        "1500k", "-acodec", "libmp3lame", "-ab",   "128000", "-ar", "48000", "-ac",     "2",     "o.divx"}},
      {"DVD target untouched",
       {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.dvd(pal).vob"},
       {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.dvd(pal).vob"}},
      {"PSP",
       {"-i",      "s.mov", "-y",    "-f",  "psp", "-vcodec", "mpeg4", "-b", "800k",    "-acodec",
        "libfaac", "-ar",   "44100", "-ab", "56k", "-ac",     "2",     "-s", "480x272", "o.psp.mp4"},
       {"-i",  "s.mov", "-y",    "-f",  "psp", "-vcodec", "mpeg4", "-b:v", "800k",    "-acodec",
        "aac", "-ar",   "44100", "-ab", "56k", "-ac",     "2",     "-s",   "480x272", "o.psp.mp4"}},
      // Values are never read as options: file names that look like the
      // mapped words stay as they are.
      {"file names like option words",
       {"-i", "-b", "-y", "-target", "ntsc-vcd", "libfaac"},
       {"-i", "-b", "-y", "-target", "ntsc-vcd", "libfaac"}},
      {"libfaac only as an audio codec",
       {"-i", "libfaac", "-vcodec", "libfaac", "-c:a", "libfaac", "o"},
       {"-i", "libfaac", "-vcodec", "libfaac", "-c:a", "aac", "o"}},
      // Nothing to add a silent track to without a source.
      {"PSP without a source",
       {"-f", "psp", "-s", "480x272", "o.psp.mp4"},
       {"-f", "psp", "-s", "480x272", "o.psp.mp4"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    Args expected = {"-hide_banner", "-nostdin"};
    expected.insert(expected.end(), c.mapped.begin(), c.mapped.end());
    // A listing that says nothing of a picture leaves the mapped options
    // as they are.
    EXPECT_EQ(Planned(c.in).args, expected) << c.what;
  }
}

// ---------------------------------------------------------------- the source

TEST(PlanFfmpegRun, ListsOnlyAConversionsSource) {
  const std::pair<Args, std::optional<std::string>> cases[] = {
      {kPsp, "s.mov"},
      {{"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"}, "s.mov"},
      {{"-i", "s.mov", "-y", "-vtag", "XVID", "-f", "avi", "-vcodec", "mpeg4", "o.xvid.avi"}, "s.mov"},
      // The probe only reads the source.
      {{"-i", "/m/a b.mov"}, std::nullopt},
      // Names that read like options are values.
      {{"-i", "-f", "-y", "-target", "pal-vcd", "psp"}, "-f"},
      {{"-i", "o.mov", "-target", "-y"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [args, source] : cases) {
    std::vector<Args> listed;
    Planned(args, kPhone + kSound, &listed);
    EXPECT_EQ(listed, source ? std::vector<Args>{StreamListArguments(*source)} : std::vector<Args>{})
        << ::testing::PrintToString(args);
  }
}

// ---------------------------------------------------------------- fixed frames

// The fixed frame of a line shows in its filter: the picture padded to the
// frame with the pixel aspect the frame declares, as FitFilter writes them.
TEST(PlanFfmpegRun, FitsTheFormatsWithAFixedFrameAndOnlyThem) {
  const FixedFrame ntscDvd{720, 480, FrameAspect::kDvd}, palDvd{720, 576, FrameAspect::kDvd};
  const FixedFrame ntscVcd{352, 240, FrameAspect::kVcd}, palVcd{352, 288, FrameAspect::kVcd};
  const std::pair<Args, std::optional<FixedFrame>> cases[] = {
      {{"-i", "s.mov", "-y", "-target", "ntsc-dvd", "o"}, ntscDvd},
      {{"-i", "s.mov", "-y", "-target", "pal-dvd", "o"}, palDvd},
      {{"-i", "s.mov", "-y", "-target", "film-dvd", "o"}, ntscDvd},
      {{"-i", "s.mov", "-y", "-target", "ntsc-vcd", "o"}, ntscVcd},
      {{"-i", "s.mov", "-y", "-target", "pal-vcd", "o"}, palVcd},
      {kPsp, FixedFrame{480, 272, FrameAspect::kSquare}},
      // Targets the front does not know, and a size without PSP, keep what
      // FFmpeg makes of them.
      {{"-i", "s.mov", "-y", "-target", "pal-svcd", "o"}, std::nullopt},
      {{"-i", "s.mov", "-y", "-target", "dvd", "o"}, std::nullopt},
      {{"-i", "s.mov", "-s", "480x272", "o.mp4"}, std::nullopt},
      {{"-i", "s.mov", "-f", "psp", "-s", "480x272x", "o.mp4"}, std::nullopt},
      {{"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "o.mp4"}, std::nullopt},
      // File names are values.
      {{"-i", "-target", "-y", "-f", "mp4", "pal-dvd"}, std::nullopt},
      {{"-i", "-f", "-y", "-vcodec", "psp", "-s", "4x4", "o"}, std::nullopt},
  };
  SourceVideo upright;
  upright.width = 1920;
  upright.height = 1080;
  upright.sar = {1, 1};
  upright.rotation = -90;
  for (const auto& [args, frame] : cases) {
    const Args planned = Planned(args, kPhone + kSound).args;
    std::string padded;
    for (const std::string& a : planned) {
      if (a.find("pad=") != std::string::npos) padded = a.substr(a.find("pad="));
    }
    if (!frame) {
      EXPECT_EQ(padded, "") << ::testing::PrintToString(args);
      continue;
    }
    const std::string fitted = FitFilter(*FitPicture(upright, *frame), *frame);
    EXPECT_EQ(padded, fitted.substr(fitted.find("pad="))) << ::testing::PrintToString(args);
  }
}

// ---------------------------------------------------------------- the source's picture and sound

TEST(PlanFfmpegRun, FitsTheSourcesPictureAndAddsPspSound) {
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  // The untagged HD phone movie is BT.709 to its players; a DVD's are
  // BT.601.
  EXPECT_EQ(Planned(dvd, kPhone + kSound).args,
            (Args{"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "-vf",
                  "zscale=w=304:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg,pad=720:576:208:0,"
                  "setsar=16/15",
                  "-color_primaries", "bt470bg", "-color_trc", "smpte170m", "-colorspace", "bt470bg", "-color_range",
                  "tv", "o.vob"}));
  // PSP without sound: the silent track is the second input, right after
  // the source so that the options that follow still belong to the output,
  // and is mapped after the picture, fitted as for any PSP movie.
  const Args psp = Planned(kPsp, kPhone).args;
  EXPECT_EQ(Args(psp.begin(), psp.begin() + 9), (Args{"-hide_banner", "-nostdin", "-i", "s.mov", "-f", "lavfi", "-i",
                                                      "anullsrc=channel_layout=stereo:sample_rate=44100", "-y"}));
  EXPECT_EQ(Args(psp.end() - 16, psp.end()),
            (Args{"-vf",
                  "zscale=w=154:h=272:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m,pad=480:272:"
                  "162:0,setsar=1/1",
                  "-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-colorspace", "smpte170m",
                  "-color_range", "tv", "-map", "0:v:0", "-map", "1:a:0", "-shortest", "o.psp.mp4"}));
  // A PSP movie with sound gets no second input.
  const Args withSound = Planned(kPsp, kPhone + kSound).args;
  EXPECT_EQ(std::count(withSound.begin(), withSound.end(), "-i"), 1);
  // The formats that keep the source's size, from a picture already as
  // their players read it, and a listing without a size, are left as they
  // are.
  const Args mp4 = {"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "o.mp4"};
  EXPECT_EQ(Planned(mp4, kPhone + kSound).args, Planned(mp4).args);
  EXPECT_EQ(Planned(dvd, "").args,
            (Args{"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"}));
}

// The front's main and its benchmark plan alike: a conversion lists its
// source once, a source without picture stops it, anything else only maps.
TEST(PlanFfmpegRun, ListsOnlyAConversionsSourceAndStopsWithoutPicture) {
  const std::string phone =
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
      "25 fps\n    Side data:\n      displaymatrix: rotation of -90.00 degrees";
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  const Args optionLikeName = {"-i", "-f", "-y", "-target", "pal-vcd", "psp"};
  struct Case {
    const char* what;
    Args frontArgs;
    std::string listingText;
    std::optional<std::string> listed;  // the source whose streams are listed
    std::optional<std::string> withoutPicture;
    Args planned;  // when there is something to run
  };
  const Case cases[] = {
      {"probe",
       {"-i", "/m/a b.mov"},
       phone,
       std::nullopt,
       std::nullopt,
       {"-hide_banner", "-nostdin", "-i", "/m/a b.mov"}},
      // The last line of the listing comes without its line feed.
      {"DVD from a rotated phone movie",
       dvd,
       kSound + phone,
       "s.mov",
       std::nullopt,
       {"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "-vf",
        "zscale=w=304:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
        "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg,pad=720:576:208:0,setsar=16/"
        "15",
        "-color_primaries", "bt470bg", "-color_trc", "smpte170m", "-colorspace", "bt470bg", "-color_range", "tv",
        "o.vob"}},
      {"a sound file", dvd, kSound, "s.mov", "s.mov", {}},
      {"a listing that failed",
       dvd,
       "s.mov: Invalid data found when processing input\n",
       "s.mov",
       std::nullopt,
       {"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"}},
      {"a source named like an option", optionLikeName, kSound, "-f", "-f", {}},
      {"nothing", {}, phone, std::nullopt, std::nullopt, {"-hide_banner", "-nostdin"}},
  };
  for (const Case& c : cases) {
    std::vector<Args> listings;
    const FfmpegRun run = Planned(c.frontArgs, c.listingText, &listings);
    if (c.listed) {
      EXPECT_EQ(listings, std::vector<Args>{StreamListArguments(*c.listed)}) << c.what;
    } else {
      EXPECT_TRUE(listings.empty()) << c.what;
    }
    EXPECT_EQ(run.sourceWithoutPicture, c.withoutPicture) << c.what;
    if (!c.withoutPicture) {
      EXPECT_EQ(run.args, c.planned) << c.what;
    }
  }
}

}  // namespace
}  // namespace front
