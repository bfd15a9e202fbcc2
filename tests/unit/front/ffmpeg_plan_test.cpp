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
// and without sound, as FFmpeg 5.1 lists it. To its players it is BT.709.
const std::string kPhone =
    "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
    "25 fps\n    Side data:\n      displaymatrix: rotation of -90.00 degrees\n";
const std::string kSound =
    "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s (default)\n";
const std::string kFill = "aresample=async=1:min_hard_comp=0.02:first_pts=0";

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

// ---------------------------------------------------------------- the video and audio plans

// What FFmpeg gets for typical movies: the program's options as they were,
// then the video (its map, filter and options), then the audio, then the
// output file.
TEST(PlanFfmpegRun, WritesTheVideoAndAudioPlansAfterTheProgramsOptions) {
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  const Args divx = {"-i",    "s.mov",   "-y",         "-vtag", "DIVX",   "-f",  "avi",   "-vcodec", "mpeg4", "-b",
                     "1500k", "-acodec", "libmp3lame", "-ab",   "128000", "-ar", "48000", "-ac",     "2",     "o.divx"};
  const std::string palTags = "bt470bg";
  // A 30 s phone movie into a PAL DVD: the rate changed first, the picture
  // held to the end, fitted upright; the sound laid from the start.
  EXPECT_EQ(Planned(dvd, "  Duration: 00:00:30.00, start: 0.000000, bitrate: 16000 kb/s\n" + kPhone + kSound).args,
            (Args{"-hide_banner",
                  "-nostdin",
                  "-i",
                  "s.mov",
                  "-y",
                  "-target",
                  "pal-dvd",
                  "-map",
                  "0:0",
                  "-vf",
                  "fps=25:start_time=0,tpad=stop_mode=clone:stop_duration=30.00,trim=end=30.00,"
                  "zscale=w=304:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg,pad=720:576:208:0,"
                  "setsar=16/15",
                  "-color_primaries",
                  "bt470bg",
                  "-color_trc",
                  "smpte170m",
                  "-colorspace",
                  "bt470bg",
                  "-color_range",
                  "tv",
                  "-map",
                  "0:1",
                  "-af",
                  kFill,
                  "o.vob"}));
  // PSP without sound: the silent track is the second input, right after
  // the source so that the options that follow still belong to the output.
  EXPECT_EQ(Planned(kPsp, kPhone).args,
            (Args{"-hide_banner",
                  "-nostdin",
                  "-i",
                  "s.mov",
                  "-f",
                  "lavfi",
                  "-i",
                  "anullsrc=channel_layout=stereo:sample_rate=44100",
                  "-y",
                  "-f",
                  "psp",
                  "-vcodec",
                  "mpeg4",
                  "-b:v",
                  "800k",
                  "-acodec",
                  "aac",
                  "-ar",
                  "44100",
                  "-ab",
                  "56k",
                  "-ac",
                  "2",
                  "-s",
                  "480x272",
                  "-map",
                  "0:0",
                  "-vf",
                  "fps=25:start_time=0,zscale=w=154:h=272:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m,"
                  "pad=480:272:162:0,setsar=1/1",
                  "-color_primaries",
                  "smpte170m",
                  "-color_trc",
                  "smpte170m",
                  "-colorspace",
                  "smpte170m",
                  "-color_range",
                  "tv",
                  "-map",
                  "1:a:0",
                  "-shortest",
                  "o.psp.mp4"}));
  // A screen recording of a window into DivX, with an editor's two mono
  // tracks labelled left and right (FFmpeg 4.1's words): 12 frames a second
  // from its 3, an even size, the two tracks joined in a filter graph of
  // their own, and the MP3 encoder's delay left to the sound.
  EXPECT_EQ(Planned(divx,
                    "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 321x241 [SAR 1:1 DAR "
                    "321:241], 300 kb/s, 3 fps, 600 tbr, 600 tbn, 1200 tbc (default)\n"
                    "    Stream #0:1(und): Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FL), s16, "
                    "768 kb/s (default)\n"
                    "    Stream #0:2(und): Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FR), s16, "
                    "768 kb/s\n")
                .args,
            (Args{"-hide_banner",
                  "-nostdin",
                  "-i",
                  "s.mov",
                  "-y",
                  "-vtag",
                  "DIVX",
                  "-f",
                  "avi",
                  "-vcodec",
                  "mpeg4",
                  "-b:v",
                  "1500k",
                  "-acodec",
                  "libmp3lame",
                  "-ab",
                  "128000",
                  "-ar",
                  "48000",
                  "-ac",
                  "2",
                  "-map",
                  "0:0",
                  "-vf",
                  "fps=12:start_time=0,scale=320:240,setsar=1/1",
                  "-filter_complex",
                  "[0:1][0:2]join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR," + kFill + "[audio]",
                  "-map",
                  "[audio]",
                  "-avoid_negative_ts",
                  "disabled",
                  "o.divx"}));
  // A source read over and over has no end to hold the picture to.
  const Args looped = Planned({"-stream_loop", "-1", "-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"},
                              "  Duration: 00:00:30.00, start: 0.000000, bitrate: 16000 kb/s\n" + kPhone + kSound)
                          .args;
  EXPECT_EQ(std::count_if(looped.begin(), looped.end(),
                          [](const std::string& a) { return a.rfind("fps=25:start_time=0,zscale=", 0) == 0; }),
            1);
  // A PSP movie with sound gets no second input.
  const Args withSound = Planned(kPsp, kPhone + kSound).args;
  EXPECT_EQ(std::count(withSound.begin(), withSound.end(), "-i"), 1);
  // A listing without the picture's size leaves the picture to FFmpeg, but
  // still maps the streams.
  const std::string sizeless = "  Stream #0:0: Video: h264 (avc1 / 0x31637661), yuv420p\n" + kSound;
  EXPECT_EQ(Planned(dvd, sizeless).args, (Args{"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd",
                                               "-map", "0:0", "-map", "0:1", "-af", kFill, "o.vob"}));
}

// The front's main and its benchmark plan alike: a conversion lists its
// source once; a source without picture, or one the listing shows FFmpeg
// cannot convert whole, stops it with a line that says why; anything else
// is run, with what it must make.
TEST(PlanFfmpegRun, StopsWhereTheListingShowsItCannotConvertAndSaysWhatARunMustMake) {
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  const std::string kImitated =
      "s.mov: a name in its metadata imitates FFmpeg's listing of the movie, so what the movie holds cannot be read: "
      "nothing was converted.";
  const std::string warning = "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] ";
  const std::string video =
      "  Stream #0:0[0x1]: Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), 320x240 [SAR "
      "1:1 DAR 4:3], 777 kb/s, 30 fps, 30 tbr, 15360 tbn (default)\n";
  struct Case {
    const char* what;
    Args frontArgs;
    std::string listing;
    std::optional<std::string> withoutPicture;
    std::optional<std::string> refusal;
    std::optional<ExpectedOutput> expected;
  };
  const Case cases[] = {
      {"a movie", dvd, "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n" + video + kSound, std::nullopt,
       std::nullopt,
       ExpectedOutput{"s.mov", "o.vob", 0, "stream #0:0, h264 (avc1)", "stream #0:1, aac (mp4a)", 4.0, 1}},
      {"a movie without sound", dvd, video, std::nullopt, std::nullopt,
       ExpectedOutput{"s.mov", "o.vob", 0, "stream #0:0, h264 (avc1)", "", 0}},
      {"a sound file", dvd, kSound, "s.mov", std::nullopt, std::nullopt},
      {"a source named like an option",
       {"-i", "-f", "-y", "-target", "pal-vcd", "psp"},
       kSound,
       "-f",
       std::nullopt,
       std::nullopt},
      // FFmpeg's own error says why; nothing to expect of it.
      {"a listing that failed", dvd, "s.mov: Invalid data found when processing input\n", std::nullopt, std::nullopt,
       std::nullopt},
      {"a picture in a codec FFmpeg does not know", dvd,
       warning +
           "Could not find codec parameters for stream 0 (Video: none (vvc1 / 0x31637676), none, 320x240): "
           "unknown codec\n" +
           "  Stream #0:0[0x1]: Video: none (vvc1 / 0x31637676), none, 320x240, 777 kb/s, 30 fps (default)\n" + kSound,
       std::nullopt, "s.mov: FFmpeg has no decoder for its video (stream #0:0, none (vvc1)): nothing was converted.",
       std::nullopt},
      // An FFmpeg built without zlib: no PNG decoder, and no reading of a
      // compressed movie header.
      {"PNG pictures, and FFmpeg without their decoder", dvd,
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 153 kb/s\n"
       "  Stream #0:0[0x1]: Video: png (png  / 0x20676E70), none(progressive), 160x120, 21 kb/s, SAR 1:1 DAR 4:3, 15 "
       "fps, 15 tbr, 15360 tbn (default)\n"
       "  Stream #0:1[0x2]: Audio: pcm_s16be (twos / 0x736F7774), 8000 Hz, mono, s16, 128 kb/s (default)\n",
       std::nullopt, "s.mov: FFmpeg has no decoder for its video (stream #0:0, png (png )): nothing was converted.",
       std::nullopt},
      {"a compressed header, and FFmpeg without zlib", dvd,
       warning + "this file requires zlib support compiled in\n" + warning + "error reading header\n" +
           "s.mov: Function not implemented\n",
       std::nullopt,
       "s.mov: its movie header is compressed (cmov), and this FFmpeg cannot read a compressed header (it was built "
       "without zlib): nothing was converted.",
       std::nullopt},
      {"its only sound in a codec FFmpeg does not know", dvd,
       warning +
           "Could not find codec parameters for stream 1 (Audio: none (apac / 0x63617061), 48000 Hz, 4.0): "
           "unknown codec\n" +
           video + "  Stream #0:1[0x2]: Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s (default)\n",
       std::nullopt, "s.mov: FFmpeg has no decoder for its sound (stream #0:1, none (apac)): nothing was converted.",
       std::nullopt},
      {"a reference movie", kPsp,
       warning + "Skipped opening external track: stream 0, alias: path='/Users/me/media.mov', dir='(null)'\n" +
           warning + "Skipped opening external track: stream 1, alias: path='/Users/me/media.mov', dir='(null)'\n" +
           "  Stream #0:0[0x1]: Video: h264 (avc1 / 0x31637661), none, 320x240, 777 kb/s, 30 fps (default)\n" + kSound,
       std::nullopt,
       "s.mov: its media is in another file (a reference movie, stream #0:0, h264 (avc1)), which is not opened: "
       "nothing was converted.",
       std::nullopt},
      // What a name with line breaks in the movie's metadata prints: lines
      // FFmpeg never writes of one movie.
      {"a second Duration line", dvd,
       "  Metadata:\n    x\n  Duration: 00:00:01.00, start: 0.000000, bitrate: 99999 kb/s\n  y: z\n"
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n" +
           video + kSound,
       std::nullopt, kImitated, std::nullopt},
      {"a stream listed twice", dvd,
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n  Metadata:\n    x\n" + video + "  y: z\n" +
           video + kSound,
       std::nullopt, kImitated, std::nullopt},
      {"a stream listed before its turn", dvd,
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n" + kSound + video, std::nullopt, kImitated,
       std::nullopt},
      // A file of programs lists each one's streams under it, in its order.
      {"streams under their programs", dvd,
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n  Program 1\n" + kSound + video, std::nullopt,
       std::nullopt,
       ExpectedOutput{"s.mov", "o.vob", 0, "stream #0:0, h264 (avc1)", "stream #0:1, aac (mp4a)", 4.0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Args> listings;
    const FfmpegRun run = Planned(c.frontArgs, c.listing, &listings);
    EXPECT_EQ(listings, std::vector<Args>{StreamListArguments(c.frontArgs[1])});
    EXPECT_EQ(run.sourceWithoutPicture, c.withoutPicture);
    EXPECT_EQ(run.refusal, c.refusal);
    EXPECT_EQ(run.args.empty(), c.withoutPicture || c.refusal);
    ASSERT_EQ(run.expected.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(run.expected->source, c.expected->source);
      EXPECT_EQ(run.expected->file, c.expected->file);
      EXPECT_EQ(run.expected->videoIndex, c.expected->videoIndex);
      EXPECT_EQ(run.expected->video, c.expected->video);
      EXPECT_EQ(run.expected->audio, c.expected->audio);
      EXPECT_EQ(run.expected->audioIndex, c.expected->audioIndex);
      EXPECT_DOUBLE_EQ(run.expected->movieSeconds, c.expected->movieSeconds);
    }
  }
}

}  // namespace
}  // namespace front
