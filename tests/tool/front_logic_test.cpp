// The front's logic without processes: option mapping, progress rewriting on
// real FFmpeg text (split every way a pipe may split it), the Windows
// command-line rules and the FFmpeg search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tool/console_relay.h"
#include "tool/ffmpeg_search.h"
#include "tool/front_options.h"
#include "tool/picture_fit.h"
#include "tool/progress_rewriter.h"
#include "tool/windows_command_line.h"

namespace tool {
namespace {

using Args = std::vector<std::string>;

// A source picture of the given shape, with nothing else said of it.
SourcePicture Shape(int width, int height, int sarNum, int sarDen, double rotation) {
  // The codec, colour, field order and frame rate keep whatever SourcePicture starts with, so a
  // test built on this helper depends on geometry alone. A pixel aspect of 0:0 stands for "not
  // given", and the rotation is in degrees with either sign.
  SourcePicture p;
  p.width = width;
  p.height = height;
  p.sarNum = sarNum;
  p.sarDen = sarDen;
  p.rotation = rotation;
  return p;
}

// ---------------------------------------------------------------- options

TEST(TranscoderArguments, MapsOnlyWhatTodaysFfmpegLacks) {
  struct Case {
    const char* what;
    Args in;
    Args mapped;  // after the options the front always adds
  };
  // Two rewrites happen in this table: the option -b becomes -b:v, and the value libfaac becomes
  // aac when it follows -acodec or -c:a. So "-b 800k" turns into "-b:v 800k", while -ab, -vtag,
  // -target and libmp3lame pass through. A mapping that replaced words without knowing which of
  // them are values would break the later rows, where -b is a source name and libfaac is a file
  // name or a video codec.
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
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    // These two options lead even an empty command line, so the "nothing" case expects exactly
    // them. -nostdin stops FFmpeg from taking key presses from the standard input it inherits.
    Args expected = {"-hide_banner", "-nostdin"};
    expected.insert(expected.end(), c.mapped.begin(), c.mapped.end());
    EXPECT_EQ(TranscoderArguments(c.in), expected) << c.what;
  }
}

// ---------------------------------------------------------------- PSP sound

const Args kPsp = {"-i",  "s.mov", "-y",    "-f",  "psp", "-vcodec", "mpeg4", "-b", "800k",    "-acodec",
                   "aac", "-ar",   "44100", "-ab", "56k", "-ac",     "2",     "-s", "480x272", "o.psp.mp4"};

// A conversion is told by a -y that stands where an option is expected, so the arguments have to
// be walked as options with their values. In "-i -f -y -target pal-vcd psp" the word -f is the
// value of -i, hence the source, and -y still counts. In "-i o.mov -target -y" the -y is used up
// as the value of -target, so no source is asked for.
TEST(ConversionSource, OnlyAConversionAsksForTheSource) {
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
    // The cases carry no label of their own, so the printed arguments identify the one that
    // failed.
    EXPECT_EQ(ConversionSource(args), source) << ::testing::PrintToString(args);
  }
}

// The frame comes from the value of -target or, when the format is psp, from -s. film-dvd shares
// the 720x480 frame of ntsc-dvd. The size has to be used up entirely: "480x272" gives a frame,
// while the trailing x in "480x272x" makes the whole size count for nothing.
TEST(FixedFrameOf, TheFormatsWithAFixedFrameAndOnlyThem) {
  // The third member decides which pixel aspects a fit may declare. As the FitPicture cases below
  // show, kDvd ends in 4:3 or 16:9, kVcd in 4:3, and kSquare keeps 1:1 pixels.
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
  for (const auto& [args, frame] : cases) {
    const std::optional<FixedFrame> got = FixedFrameOf(args);
    // This has to be an ASSERT: the comparison below dereferences got whenever a frame is
    // expected, which is valid only once both are known to hold a value. When neither does, the
    // case is already complete.
    ASSERT_EQ(got.has_value(), frame.has_value()) << ::testing::PrintToString(args);
    if (frame) {
      EXPECT_TRUE(*got == *frame) << ::testing::PrintToString(args) << " gave " << got->width << "x" << got->height;
    }
  }
}

// The silent source goes right after the first input, which makes it input 1, and the maps go just
// before the output name because FFmpeg applies output options to the next output file. A single
// -map switches off FFmpeg's own choice of streams, so picture and silence are both mapped.
// anullsrc has no end of its own; -shortest lets the file end with the video.
TEST(WithSilentTrack, AddsSilenceAsSecondInputAndMapsItAfterTheVideo) {
  // The arguments after the fixed prefix are the front's own, so -b is still unmapped here and
  // comes out as -b. Adding the sound inserts arguments and leaves the existing ones, and their
  // order, alone.
  Args in = {"-hide_banner", "-nostdin"};
  in.insert(in.end(), kPsp.begin(), kPsp.end());
  const Args expected = {"-hide_banner", "-nostdin",  "-i",       "s.mov",
                         "-f",           "lavfi",     "-i",       "anullsrc=channel_layout=stereo:sample_rate=44100",
                         "-y",           "-f",        "psp",      "-vcodec",
                         "mpeg4",        "-b",        "800k",     "-acodec",
                         "aac",          "-ar",       "44100",    "-ab",
                         "56k",          "-ac",       "2",        "-s",
                         "480x272",      "-map",      "0:v:0",    "-map",
                         "1:a:0",        "-shortest", "o.psp.mp4"};
  EXPECT_EQ(WithSilentTrack(in), expected);
  // With no -i there is no first input for the silence to follow, so the arguments come back
  // unchanged.
  EXPECT_EQ(WithSilentTrack({"-y", "o.mp4"}), (Args{"-y", "o.mp4"}));
}

// Stream listings as FFmpeg 4.1 and 6.0 print them for a movie with and
// without sound, and for a file that is no movie.
TEST(StreamListing, TellsAMovieWithoutSound) {
  // Two lines here are traps. The file name contains "Stream #0:1: Audio:", and the second line of
  // the comment tag contains a complete audio stream entry behind its colon. If the listing
  // searched for the words anywhere in a line, every movie below would seem to have sound and the
  // silent cases would fail.
  const std::string header =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Z:\\clips\\Stream #0:1: Audio: x.mov':\n"
      "  Metadata:\n"
      "    major_brand     : qt  \n"
      "    comment         : first line\n"
      "                    : Stream #0:2(eng): Audio: aac\n"
      "  Duration: 00:00:02.00, start: 0.000000, bitrate: 614 kb/s\n";
  const std::string video41 =
      "    Stream #0:0(und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 321x241 [SAR 1:1 DAR "
      "321:241], 600 kb/s, 29.97 fps, 29.97 tbr, 30k tbn, 30k tbc (default)\n";
  // This form differs from the 4.1 line in three ways the reader must accept: two spaces of indent
  // instead of four, a stream id "[0x1]" between the index and the language, and a carriage return
  // before the line feed.
  const std::string video60 =
      "  Stream #0:0[0x1](und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), "
      "320x240, 60 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n";
  const std::string audio41 =
      "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 2 kb/s (default)\n";
  const std::string audio60 = "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono\n";
  const std::string noOutput = "At least one output file must be specified\n";
  // The answer is true only when a video stream was listed and no audio stream was. An unreadable
  // file and an empty text list neither, so they answer false; otherwise a failed listing would
  // look like a silent movie and earn a silent track.
  const std::pair<std::string, bool> cases[] = {
      {header + video41 + audio41 + noOutput, false},
      {header + video60 + audio60 + noOutput, false},
      {header + video41 + noOutput, true},
      {header + video60 + noOutput, true},
      // The last line without its line feed.
      {header + video41, true},
      {header + video41 + "    Stream #0:1: Audio: pcm_s16le", false},
      {"Z:\\clips\\notes.mov: Invalid data found when processing input\n", false},
      {"", false},
  };
  for (const auto& [text, withoutSound] : cases) {
    // Whole, and one byte at a time as a pipe may hand it over.
    StreamListing whole;
    whole.Feed(text);
    // End closes a last line that came without a line feed. The case ending in "Audio: pcm_s16le"
    // depends on it: without that step the sound would go unnoticed and the movie would count as
    // silent.
    whole.End();
    StreamListing bytes;
    // The view points at the loop's own variable and is stale after the call, so Feed has to copy
    // what it needs of an unfinished line before it returns.
    for (char c : text) bytes.Feed(std::string_view(&c, 1));
    bytes.End();
    EXPECT_EQ(whole.VideoWithoutSound(), withoutSound) << text;
    EXPECT_EQ(bytes.VideoWithoutSound(), withoutSound) << text;
  }
}

// The first video stream's picture, as FFmpeg 4.1, 5.1, 6 and 7 list it.
TEST(StreamListing, ReadsThePicturesSizeAspectAndRotation) {
  // The file name carries a size and a pixel aspect of its own, 1280x720 and 9:1. None of the
  // cases expects those numbers, so any that leak out of the "Input" line show up as a failure.
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Z:\\clips\\1280x720 [SAR 9:1].mov':\n";
  const std::string audio = "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo\n";
  // A pixel aspect of 0:0 is expected where the line gives none, and a rotation of 0 where this
  // stream has no display matrix. The sign is kept as FFmpeg prints it, so -90 and 90 are
  // different results here.
  struct Case {
    const char* what;
    std::string listing;
    int width, height, sarNum, sarDen;
    double rotation;
  };
  // The rotation is taken from the stream's side data. In the first case the rotate tag says 270
  // while the matrix says 90, and 90 wins; in the third a title that imitates a matrix line with
  // 45 degrees is ignored because it is a tag. The size must also be told from codec tags:
  // "0x18424752" has the outline of a size, but the picture of that case is 8x1. A stream marked
  // "attached pic" is passed over even when it comes first.
  const Case cases[] = {
      {"4.1, rotated, with the rotate tag as well",
       input +
           "    Stream #0:0(und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 "
           "DAR 16:9], 56 kb/s, 25 fps, 25 tbr, 12800 tbn, 50 tbc (default)\n"
           "    Metadata:\n      rotate          : 270\n      handler_name    : VideoHandler\n"
           "    Side data:\n      displaymatrix: rotation of 90.00 degrees\n" +
           audio,
       1920, 1080, 1, 1, 90},
      {"5.1, anamorphic, pixel format with details",
       input +
           "  Stream #0:0[0x1](eng): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p(tv, bt709, "
           "progressive), 720x480 [SAR 32:27 DAR 16:9], 122 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n" +
           audio,
       720, 480, 32, 27, 0},
      {"6, upright phone",
       input +
           "  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), 1920x1080 [SAR 1:1 "
           "DAR 16:9], 29.97 fps, 30 tbr (default)\r\n"
           "    Metadata:\r\n      title           : displaymatrix: rotation of 45.00 degrees\r\n"
           "    Side data:\r\n      displaymatrix: rotation of -90.00 degrees\r\n",
       1920, 1080, 1, 1, -90},
      {"7, side data in its own words, pixel aspect apart",
       input +
           "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
           "1080x1920, 9734 kb/s, SAR 1:1 DAR 9:16, 29.97 fps, 29.97 tbr, 600 tbn (default)\n"
           "      Side data:\n        Display Matrix: rotation of -180.00 degrees\n" +
           audio,
       1080, 1920, 1, 1, -180},
      {"no pixel aspect given, and rotation of another stream is not this one's",
       input + "  Stream #0:0: Video: rawvideo (RGB[24] / 0x18424752), rgb24, 8x1, 5 fps\n" +
           "  Stream #0:1: Video: png, rgb24(pc), 600x600 [SAR 1:1 DAR 1:1], 90k tbn (attached pic)\n"
           "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n",
       8, 1, 0, 0, 0},
      {"a cover picture first, then the movie",
       input +
           "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc), 500x500 [SAR 1:1 DAR 1:1], 90k tbn (attached pic)\n" +
           "  Stream #0:1: Video: h264 (High), yuv420p, 640x360 [SAR 4:3 DAR 64:27], 25 fps\n",
       640, 360, 4, 3, 0},
  };
  for (const Case& c : cases) {
    for (const bool byteByByte : {false, true}) {
      // A listing gathers state from what it is fed, so both ways of feeding need a fresh one.
      // Reusing it would let the first pass answer for the second.
      StreamListing listing;
      if (byteByByte) {
        for (char ch : c.listing) listing.Feed(std::string_view(&ch, 1));
      } else {
        listing.Feed(c.listing);
      }
      listing.End();
      SCOPED_TRACE(c.what);
      const std::optional<SourcePicture> picture = listing.Picture();
      // The checks that follow dereference the picture. ASSERT leaves the test at this point, so
      // the cases after a failing one are not run.
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->width, c.width);
      EXPECT_EQ(picture->height, c.height);
      EXPECT_EQ(picture->sarNum, c.sarNum);
      EXPECT_EQ(picture->sarDen, c.sarDen);
      EXPECT_DOUBLE_EQ(picture->rotation, c.rotation);
      EXPECT_FALSE(listing.WithoutPicture());
    }
  }
}

// What the first video stream's line and side data say of its colour,
// fields and rate, in the forms of FFmpeg 4.1, 5.1 and 7.
TEST(StreamListing, ReadsColourFieldsAndRate) {
  // An empty string means the tag was not given or was printed as "unknown". Zero plays the same
  // part for the light levels and for the Dolby Vision profile, so those values cannot be told
  // apart from "not said".
  struct Case {
    const char* what;
    std::string listing;
    const char* codec;
    const char* matrix;
    const char* primaries;
    const char* transfer;
    bool fullRange, rgb;
    int bitDepth;
    FieldOrder fields;
    double frameRate, contentLight, masteringPeak;
    int dolbyVision;
  };
  const FieldOrder p = FieldOrder::kProgressive, tff = FieldOrder::kTopFirst, bff = FieldOrder::kBottomFirst;
  // The brackets after the pixel format hold the details. One colour name stands for matrix,
  // primaries and transfer alike, so "bt709" fills all three; a triple gives them in that order,
  // so "bt2020nc/bt2020/smpte2084" has smpte2084 as its transfer. The bit depth follows the
  // format, 10 for yuv420p10le, unless "10 bpc" states it, as for yuvj422p. The rate is the fps
  // figure: the first case gives 29.97 and not the 59.94 of its tbc.
  const Case cases[] = {
      {"nothing said (4.1)",
       "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], 5000 "
       "kb/s, 29.97 fps, 29.97 tbr, 30k tbn, 59.94 tbc (default)\n",
       "h264", "", "", "", false, false, 8, p, 29.97, 0, 0, 0},
      {"one name for all three, progressive",
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
       "1920x1080, 25 fps, 25 tbr, 12800 tbn (default)\n",
       "h264", "bt709", "bt709", "bt709", false, false, 8, p, 25, 0, 0, 0},
      {"phone HLG, with Dolby Vision 8.4 (7)",
       "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, "
       "bt2020nc/bt2020/arib-std-b67), 3840x2160, 43129 kb/s, 59.94 fps, 59.94 tbr, 600 tbn (default)\n"
       "      Side data:\n        DOVI configuration record: version: 1.0, profile: 8, level: 9, rpu flag: 1, el "
       "flag: 0, bl flag: 1, compatibility id: 4\n        Display Matrix: rotation of -90.00 degrees\n",
       "hevc", "bt2020nc", "bt2020", "arib-std-b67", false, false, 10, p, 59.94, 0, 0, 8},
      {"HDR10 with its light levels in the container (5.1)",
       "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, "
       "bt2020nc/bt2020/smpte2084, progressive), 3840x2160 [SAR 1:1 DAR 16:9], 23.98 fps, 23.98 tbr, 24k tbn\n"
       "    Side data:\n      Mastering Display Metadata, has_primaries:1 has_luminance:1 r(0.6800,0.3200) "
       "g(0.2650,0.6900) b(0.1500 0.0600) wp(0.3127, 0.3290) min_luminance=0.005000, max_luminance=4000.000000\n"
       "      Content Light Level Metadata, MaxCLL=1500, MaxFALL=400\n",
       "hevc", "bt2020nc", "bt2020", "smpte2084", false, false, 10, p, 23.98, 1500, 4000, 0},
      {"full range, some tags unknown, fewer bits than the format holds",
       "  Stream #0:0: Video: h264 (High 4:2:2), yuvj422p(10 bpc, pc, bt470bg/unknown/unknown), 1280x720, 50 fps\n",
       "h264", "bt470bg", "", "", true, false, 10, p, 50, 0, 0, 0},
      {"a yuvj format says full range by itself",
       "  Stream #0:0: Video: mjpeg (Baseline) (jpeg / 0x6765706A), yuvj420p, 640x480, 30 fps\n", "mjpeg", "", "", "",
       true, false, 8, p, 30, 0, 0, 0},
      {"RGB", "  Stream #0:0: Video: qtrle (rle  / 0x20656C72), argb, 1920x1080, 24 fps\n", "qtrle", "", "", "", false,
       true, 8, p, 24, 0, 0, 0},
      {"interlaced camcorder",
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, top first), 1920x1080 "
       "[SAR 1:1 DAR 16:9], 25 fps\n",
       "h264", "bt709", "bt709", "bt709", false, false, 8, tff, 25, 0, 0, 0},
      {"DV with QuickTime's field atom (interleaved, bottom first)",
       "  Stream #0:0[0x1]: Video: dvvideo (dvc  / 0x20637664), yuv411p(bottom coded first (swapped)), 720x480 [SAR "
       "8:9 DAR 4:3], 28771 kb/s, SAR 10:11 DAR 15:11, 29.97 fps\n",
       "dvvideo", "", "", "", false, false, 8, bff, 29.97, 0, 0, 0},
      {"interleaved top first",
       "  Stream #0:0: Video: prores (HQ) (apch / 0x68637061), yuv422p10le(top coded first (swapped)), 1920x1080, "
       "29.97 fps\n",
       "prores", "", "", "", false, false, 10, tff, 29.97, 0, 0, 0},
      {"bottom first said plainly",
       "  Stream #0:0: Video: dvvideo, yuv420p(bottom first), 720x576 [SAR 16:15 DAR 4:3], 25 fps\n", "dvvideo", "", "",
       "", false, false, 8, bff, 25, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamListing listing;
    // Feeding the text whole is enough here, since the tests above already cover text that arrives
    // one byte at a time.
    listing.Feed(c.listing);
    listing.End();
    const std::optional<SourcePicture> picture = listing.Picture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->codec, c.codec);
    EXPECT_EQ(picture->colour.matrix, c.matrix);
    EXPECT_EQ(picture->colour.primaries, c.primaries);
    EXPECT_EQ(picture->colour.transfer, c.transfer);
    EXPECT_EQ(picture->colour.fullRange, c.fullRange);
    EXPECT_EQ(picture->colour.rgb, c.rgb);
    EXPECT_EQ(picture->colour.bitDepth, c.bitDepth);
    EXPECT_EQ(picture->fields, c.fields);
    EXPECT_DOUBLE_EQ(picture->frameRate, c.frameRate);
    // This is MaxCLL, 1500 in the HDR10 case, and not the MaxFALL of 400 beside it. The mastering
    // peak checked next is max_luminance, 4000 in the same case, and not min_luminance.
    EXPECT_DOUBLE_EQ(picture->colour.contentLightMax, c.contentLight);
    EXPECT_DOUBLE_EQ(picture->colour.masteringPeak, c.masteringPeak);
    EXPECT_EQ(picture->colour.dolbyVisionProfile, c.dolbyVision);
  }
}

// The answer is true when streams were listed but none of them is a moving picture. Cover art does
// not count as one, so a song with an attached PNG is still without picture. With no stream listed
// the answer is false, which leaves an unreadable file to FFmpeg and its own error text.
TEST(StreamListing, TellsASourceWithoutPicture) {
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'song.mov':\n";
  const std::pair<std::string, bool> cases[] = {
      {input + "  Stream #0:0[0x1]: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 70 kb/s\n", true},
      // Sound with its cover picture is still no movie.
      {input + "  Stream #0:0: Audio: aac, 44100 Hz\n  Stream #0:1: Video: png, rgb24, 600x600 (attached pic)\n", true},
      {input + "  Stream #0:0: Data: none (tmcd / 0x64636D74)\n", true},
      {input + "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\n", false},
      // A file FFmpeg cannot read lists nothing; its own error says why.
      {"song.mov: Invalid data found when processing input\n", false},
      {"", false},
  };
  for (const auto& [text, without] : cases) {
    StreamListing listing;
    listing.Feed(text);
    listing.End();
    EXPECT_EQ(listing.WithoutPicture(), without) << text;
  }
  // Neither a size nor a picture to fit when the video line gives none.
  StreamListing odd;
  // WithoutPicture and Picture are not opposites. Here a video stream is listed, so the source is
  // not without picture, but its size of 0x0 gives nothing to fit. A caller that needs a size has
  // to ask Picture and must not infer one from WithoutPicture being false.
  odd.Feed(input + "  Stream #0:0: Video: h264 (avc1 / 0x31637661), none, 0x0\n");
  odd.End();
  EXPECT_FALSE(odd.WithoutPicture());
  EXPECT_FALSE(odd.Picture().has_value());
}

// ---------------------------------------------------------------- picture fit

TEST(FitPicture, FitsTheShownPictureCentredWithBarsAndDeclaresAnAllowedAspect) {
  const FixedFrame ntscDvd{720, 480, FrameAspect::kDvd}, palDvd{720, 576, FrameAspect::kDvd};
  const FixedFrame ntscVcd{352, 240, FrameAspect::kVcd}, palVcd{352, 288, FrameAspect::kVcd};
  const FixedFrame psp{480, 272, FrameAspect::kSquare};
  // The expected sizes are rounded to the nearest even number and the offsets down to an even one.
  // For 14:9 on an NTSC DVD the height is 480 and the width 480 * 14/9 * 27/32 = 630. The 90 spare
  // columns would give bars of 45, so the picture starts at 44 and the right bar is 46 wide.
  struct Case {
    const char* what;
    SourcePicture source;
    FixedFrame frame;
    PictureFit fit;  // picture w, h, x, y, sar, dar
  };
  // The declared aspect is chosen first, then the picture is fitted within it. Scope, 1920x804 on
  // a PAL DVD, is wider than 14:9, so the frame is declared 16:9 with 64:45 pixels. The full width
  // of 720 then shows as 1024 square pixels, the height is 1024 * 804/1920 = 428.8, rounded to
  // 428, and the bar is (576 - 428) / 2 = 74. An upright phone picture gets 4:3 and 16:15 pixels:
  // 576 * 9/16 * 15/16 = 303.75, rounded to 304.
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
    // Everything below dereferences the fit, so a case without one has to end the test here.
    ASSERT_TRUE(fit.has_value()) << c.what;
    EXPECT_TRUE(*fit == c.fit) << c.what << ": got " << fit->pictureWidth << "x" << fit->pictureHeight << " at "
                               << fit->x << "," << fit->y << ", SAR " << fit->sarNum << ":" << fit->sarDen << ", DAR "
                               << fit->darNum << ":" << fit->darDen;
    // Whatever the case: even sizes and bars, inside the frame, centred to
    // a pixel, and the declared aspect is what the frame shows.
    EXPECT_EQ(fit->pictureWidth % 2 + fit->pictureHeight % 2 + fit->x % 2 + fit->y % 2, 0) << c.what;
    EXPECT_LE(fit->x + fit->pictureWidth, c.frame.width) << c.what;
    EXPECT_LE(fit->y + fit->pictureHeight, c.frame.height) << c.what;
    // Frame minus picture minus twice the offset is the difference between the two bars. Rounding
    // the offset down to even leaves at most 2: PSP 16:9 is 270 of 272 rows high and starts at 0,
    // so both spare rows lie below it.
    EXPECT_LE(std::abs(c.frame.width - fit->pictureWidth - 2 * fit->x), 2) << c.what;
    EXPECT_LE(std::abs(c.frame.height - fit->pictureHeight - 2 * fit->y), 2) << c.what;
    // This is width * SAR / height = DAR multiplied out, so it can be compared exactly in whole
    // numbers. For 720x480 with 32:27 and 16:9 both sides are 207360. The first factor is widened
    // before the multiplication, which makes the whole product 64-bit.
    EXPECT_EQ(int64_t{c.frame.width} * fit->sarNum * fit->darDen, int64_t{c.frame.height} * fit->sarDen * fit->darNum)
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
    // The widths run from 100 to 800 against a height of 100, which covers 1:1 to 8:1. The quarter
    // turn in the inner loop supplies the upright half, down to 1:8, so no separate loop over
    // heights is needed.
    for (int w = 100; w <= 800; w += 7) {
      for (const double rotation : {0.0, 90.0}) {
        const SourcePicture source = Shape(w, 100, 1, 1, rotation);
        const std::optional<PictureFit> fit = FitPicture(source, frame);
        ASSERT_TRUE(fit.has_value());
        // A quarter turn swaps the sides, so 800x100 turned by 90 degrees is shown with the shape
        // 100/800.
        const double shown = rotation == 0 ? w / 100.0 : 100.0 / w;
        const double sar = double(fit->sarNum) / fit->sarDen;
        const double got = fit->pictureWidth * sar / fit->pictureHeight;
        // Rounding to an even number moves a side by up to one pixel, which weighs most on the
        // smaller side. For 8:1 on an NTSC DVD the height of 106.67 becomes 106, so the shown
        // shape is about 0.6 percent off, while the slack is 2/106, about 1.9 percent.
        const double slack = 2.0 / std::min(fit->pictureWidth, fit->pictureHeight);
        EXPECT_NEAR(got / shown, 1.0, slack) << frame.width << "x" << frame.height << " from " << w << "x100";
        // One side has to reach the frame. Without this check a picture of the right shape but
        // smaller than it could be would pass.
        EXPECT_TRUE(fit->pictureWidth == frame.width || fit->pictureHeight == frame.height);
      }
    }
  }
}

// A fit needs both sides to be at least 1 and at most kLargestPictureSide. Zero, a negative number
// and one more than the limit are refused with an empty result, not clamped. A pixel aspect beyond
// the same limit is treated more mildly: it is read as square pixels and the picture is still
// fitted.
TEST(FitPicture, NothingToFitWithoutASize) {
  const FixedFrame dvd{720, 480, FrameAspect::kDvd};
  for (const SourcePicture& source : {Shape(0, 480, 1, 1, 0), Shape(640, 0, 1, 1, 0), Shape(-2, 480, 1, 1, 0),
                                      Shape(kLargestPictureSide + 1, 480, 1, 1, 0)}) {
    EXPECT_FALSE(FitPicture(source, dvd).has_value()) << source.width << "x" << source.height;
  }
  // A pixel aspect out of reason counts as not given.
  EXPECT_TRUE(FitPicture(Shape(640, 360, kLargestPictureSide + 1, 1, 0), dvd) ==
              FitPicture(Shape(640, 360, 0, 0, 0), dvd));
}

// The order of the filters matters. The picture is scaled to its own size, then padded to the
// frame with the picture at 208,0, and the pixel aspect is set last because FFmpeg's scale filter
// adjusts it to preserve the shape. The declared 4:3 does not appear in the text; it follows from
// 720 * 8/9 = 640 against 480.
TEST(FitFilter, ScalesPadsAndSetsThePixelAspect) {
  EXPECT_EQ(FitFilter({304, 480, 208, 0, 8, 9, 4, 3}, {720, 480, FrameAspect::kDvd}),
            "scale=304:480,pad=720:480:208:0,setsar=8/9");
}

TEST(AdaptedToSource, FitsFixedFramesAndAddsPspSound) {
  const std::string phone =
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
      "25 fps\n    Side data:\n      displaymatrix: rotation of -90.00 degrees\n";
  const std::string sound = "  Stream #0:1[0x2](und): Audio: aac (LC), 48000 Hz, stereo\n";
  // Returns a finished listing: End has already been called, so the tests can hand it over at
  // once.
  auto listed = [](const std::string& text) {
    StreamListing l;
    l.Feed(text);
    l.End();
    return l;
  };
  // AdaptedToSource gets both the front's own arguments and the mapped ones, and builds on the
  // latter. The numbers expected for this disc are those of the upright phone case of FitPicture:
  // 304x576 at 208,0 with 16:15 pixels. The colour is converted from bt709 to bt470bg in the same
  // zscale step, and the result is stated twice, by setparams on the frames and by the -color
  // options for the encoder.
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  // The untagged HD phone movie is BT.709 to its players; a DVD's are
  // BT.601.
  EXPECT_EQ(AdaptedToSource(dvd, TranscoderArguments(dvd), listed(phone + sound)),
            (Args{"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "-vf",
                  "zscale=w=304:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg,pad=720:576:208:0,"
                  "setsar=16/15",
                  "-color_primaries", "bt470bg", "-color_trc", "smpte170m", "-colorspace", "bt470bg", "-color_range",
                  "tv", "o.vob"}));
  // PSP without sound: the picture fitted, and the silent track.
  const Args psp = AdaptedToSource(kPsp, TranscoderArguments(kPsp), listed(phone));
  // The last 16 arguments are the video filter with its value, eight for the colour tags, five for
  // the maps and -shortest, and the output name. The silent input lies further forward and is
  // covered by the WithSilentTrack test. The width is 272 * 9/16 = 153, which becomes 154; half of
  // the remaining 326 columns is 163, lowered to 162.
  EXPECT_EQ(Args(psp.end() - 16, psp.end()),
            (Args{"-vf",
                  "zscale=w=154:h=272:min=bt709:rin=tv:m=smpte170m:r=tv,format=yuv420p,"
                  "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m,pad=480:272:"
                  "162:0,setsar=1/1",
                  "-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-colorspace", "smpte170m",
                  "-color_range", "tv", "-map", "0:v:0", "-map", "1:a:0", "-shortest", "o.psp.mp4"}));
  // The formats that keep the source's size, from a picture already as
  // their players read it, and a listing without a size, are left as they
  // are.
  const Args mp4 = {"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "o.mp4"};
  EXPECT_EQ(AdaptedToSource(mp4, TranscoderArguments(mp4), listed(phone + sound)), TranscoderArguments(mp4));
  // A DVD asks for a fixed frame, but an empty listing has no picture to fit into it. The mapped
  // arguments are then used unchanged instead of the run being given up.
  EXPECT_EQ(AdaptedToSource(dvd, TranscoderArguments(dvd), listed("")), TranscoderArguments(dvd));
}

// The front's main and its benchmark plan alike: a conversion lists its
// source once, a source without picture stops it, anything else only maps.
TEST(PlanTranscoderRun, ListsOnlyAConversionsSourceAndStopsWithoutPicture) {
  const std::string phone =
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], "
      "25 fps\n    Side data:\n      displaymatrix: rotation of -90.00 degrees";
  const std::string sound = "  Stream #0:1[0x2](und): Audio: aac (LC), 48000 Hz, stereo\n";
  const Args dvd = {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"};
  // The source is named "-f" and the output "psp". Reading either as an option would list the
  // wrong file or find a PSP conversion where there is none.
  const Args optionLikeName = {"-i", "-f", "-y", "-target", "pal-vcd", "psp"};
  struct Case {
    const char* what;
    Args frontArgs;
    std::string listingText;
    std::optional<std::string> listed;  // the source whose streams are listed
    // Holds the name of the source, not just a flag, so that the caller can say which file has no
    // picture.
    std::optional<std::string> withoutPicture;
    Args planned;  // when there is something to run
  };
  const Case cases[] = {
      {"probe", {"-i", "/m/a b.mov"}, phone, std::nullopt, std::nullopt, TranscoderArguments({"-i", "/m/a b.mov"})},
      // The last line of the listing comes without its line feed.
      {"DVD from a rotated phone movie",
       dvd,
       sound + phone,
       "s.mov",
       std::nullopt,
       {"-hide_banner", "-nostdin", "-i", "s.mov", "-y", "-target", "pal-dvd", "-vf",
        "zscale=w=304:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
        "setparams=range=tv:color_primaries=bt470bg:color_trc=smpte170m:colorspace=bt470bg,pad=720:576:208:0,setsar=16/"
        "15",
        "-color_primaries", "bt470bg", "-color_trc", "smpte170m", "-colorspace", "bt470bg", "-color_range", "tv",
        "o.vob"}},
      {"a sound file", dvd, sound, "s.mov", "s.mov", {}},
      {"a listing that failed", dvd, "s.mov: Invalid data found when processing input\n", "s.mov", std::nullopt,
       TranscoderArguments(dvd)},
      {"a source named like an option", optionLikeName, sound, "-f", "-f", {}},
      {"nothing", {}, phone, std::nullopt, std::nullopt, {"-hide_banner", "-nostdin"}},
  };
  for (const Case& c : cases) {
    std::vector<Args> listings;
    // The callback stands in for running FFmpeg: it notes the arguments it was asked to run and
    // feeds the canned text. It does not call End, so the planner has to close the listing itself.
    // The phone case shows this, because the rotation is in its last, unfinished line; without it
    // the picture would be planned upright and 720 wide instead of 304.
    const TranscoderRun run = PlanTranscoderRun(c.frontArgs, [&](const Args& listArgs, StreamListing& listing) {
      listings.push_back(listArgs);
      listing.Feed(c.listingText);
    });
    if (c.listed) {
      // Comparing with a vector of one entry checks two things at once: the source was listed with
      // the right arguments, and it was listed once.
      EXPECT_EQ(listings, std::vector<Args>{StreamListArguments(*c.listed)}) << c.what;
    } else {
      EXPECT_TRUE(listings.empty()) << c.what;
    }
    EXPECT_EQ(run.sourceWithoutPicture, c.withoutPicture) << c.what;
    // When the source has no picture there is nothing to run, so args is left out of the
    // comparison. The empty list in those table rows is a placeholder and not an expectation.
    if (!c.withoutPicture) {
      EXPECT_EQ(run.args, c.planned) << c.what;
    }
  }
}

// ---------------------------------------------------------------- clock

TEST(ClockToSeconds, ReadsEveryFormFfmpegWrites) {
  // Hours, minutes and seconds are folded into whole seconds, and the fraction is kept digit for
  // digit. "01:02:03.04" gives 3600 + 120 + 3 = 3723 and then ".04"; "00:00:02.020" keeps its last
  // zero. Because the result is text and not a number, no rounding can creep in. Hours may have
  // more than two digits, and a minus sign survives even when the whole seconds are 0.
  const std::pair<const char*, const char*> cases[] = {
      {"00:01:02.50", "62.50"}, {"00:00:41.60", "41.60"}, {"01:02:03.04", "3723.04"},    {"-00:00:00.02", "-0.02"},
      {"00:00:00.00", "0.00"},  {"00:00:10", "10"},       {"100:00:00.00", "360000.00"}, {"00:00:02.020", "2.020"},
  };
  for (const auto& [clock, seconds] : cases) {
    // value_or turns a refused clock into a readable mismatch, so one bad case does not stop the
    // others from being checked.
    EXPECT_EQ(ClockToSeconds(clock).value_or("(none)"), seconds) << clock;
  }
  // Refused are minutes or seconds of 60, an empty field, a dot without digits after it, a second
  // dot, and fewer or more than three fields. The last text has an hour count of 13 digits, which
  // bounds how large the result can grow.
  for (const char* bad : {"N/A", "", "41.60", "00:60:00.00", "00:00:60.00", "00:00:01.", "00::01.00", "0:0:0:0",
                          "00:00:01.2.3", "-", "1234567890123:00:00"}) {
    EXPECT_FALSE(ClockToSeconds(bad).has_value()) << bad;
  }
}

// ---------------------------------------------------------------- rewriting

// Console text as FFmpeg 5.1, 6.1 and 7.1 write it for a conversion: probe
// lines, reports ended by a carriage return, the last one by a line feed.
struct Generation {
  const char* name;
  std::string original;
  std::string rewritten;
};

std::vector<Generation> Generations() {
  // These lines come out unchanged in each generation. The duration is a valid clock but does not
  // follow "time=", and the two bytes of the accented letter must pass through as they are.
  const std::string probe =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/clips/caf\xC3\xA9 clip.mov':\n"
      "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s\n"
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1280x720, "
      "1370 kb/s, 29.97 fps\n";
  // The part of a report that changes is a clock directly after the word time=, so 00:01:23.40
  // becomes 83.40. N/A is no clock and stays, and so does elapsed=0:00:10.87. In the last entry
  // the letters "time=" end a longer word, out_time, runtime or uptime, and a search for the bare
  // letters would alter all three.
  return {
      {"FFmpeg 5",
       probe + "frame=    1 fps=0.0 q=0.0 size=       0kB time=-00:00:00.02 bitrate=N/A speed=N/A    \r"
               "frame=  250 fps= 50 q=2.0 size=    1024kB time=00:00:41.60 bitrate= 201.6kbits/s "
               "speed=8.31x    \r"
               "frame= 2500 fps= 49 q=2.0 Lsize=    9999kB time=00:01:23.40 bitrate= 982.1kbits/s "
               "speed=1.64x    \n"
               "video:9000kB audio:960kB subtitle:0kB other streams:0kB global headers:0kB muxing "
               "overhead: 0.390625%\n",
       probe + "frame=    1 fps=0.0 q=0.0 size=       0kB time=-0.02 bitrate=N/A speed=N/A    \r"
               "frame=  250 fps= 50 q=2.0 size=    1024kB time=41.60 bitrate= 201.6kbits/s "
               "speed=8.31x    \r"
               "frame= 2500 fps= 49 q=2.0 Lsize=    9999kB time=83.40 bitrate= 982.1kbits/s "
               "speed=1.64x    \n"
               "video:9000kB audio:960kB subtitle:0kB other streams:0kB global headers:0kB muxing "
               "overhead: 0.390625%\n"},
      {"FFmpeg 6",
       probe + "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    \r"
               "frame=  120 fps=0.0 q=2.0 size=     512kB time=00:00:04.00 bitrate=1048.6kbits/s "
               "dup=0 drop=8 speed=7.99x    \r"
               "[out#0/mp4 @ 0x55d0c8e3c600] video:512kB audio:64kB subtitle:0kB other streams:0kB "
               "global headers:0kB muxing overhead: 0.5%\n"
               "frame= 2500 fps=119 q=-1.0 Lsize=   10240kB time=00:01:23.43 bitrate=1005.4kbits/s "
               "speed=3.97x    \n",
       probe + "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    \r"
               "frame=  120 fps=0.0 q=2.0 size=     512kB time=4.00 bitrate=1048.6kbits/s "
               "dup=0 drop=8 speed=7.99x    \r"
               "[out#0/mp4 @ 0x55d0c8e3c600] video:512kB audio:64kB subtitle:0kB other streams:0kB "
               "global headers:0kB muxing overhead: 0.5%\n"
               "frame= 2500 fps=119 q=-1.0 Lsize=   10240kB time=83.43 bitrate=1005.4kbits/s "
               "speed=3.97x    \n"},
      {"FFmpeg 7",
       probe + "frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A "
               "elapsed=0:00:00.50    \r"
               "frame=  250 fps=0.0 q=2.0 size=    1024KiB time=00:00:10.00 bitrate= 838.9kbits/s "
               "speed=  20x elapsed=0:00:00.50    \r"
               "[out#0/mp4 @ 0x5e3894d390c0] video:8214KiB audio:1919KiB subtitle:0KiB other "
               "streams:0KiB global headers:0KiB muxing overhead: 0.975552%\n"
               "frame= 2500 fps=230 q=-1.0 Lsize=   10000KiB time=00:01:23.41 bitrate= 982.2kbits/s "
               "dup=7 drop=0 speed=7.67x elapsed=0:00:10.87    \n",
       probe + "frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A "
               "elapsed=0:00:00.50    \r"
               "frame=  250 fps=0.0 q=2.0 size=    1024KiB time=10.00 bitrate= 838.9kbits/s "
               "speed=  20x elapsed=0:00:00.50    \r"
               "[out#0/mp4 @ 0x5e3894d390c0] video:8214KiB audio:1919KiB subtitle:0KiB other "
               "streams:0KiB global headers:0KiB muxing overhead: 0.975552%\n"
               "frame= 2500 fps=230 q=-1.0 Lsize=   10000KiB time=83.41 bitrate= 982.2kbits/s "
               "dup=7 drop=0 speed=7.67x elapsed=0:00:10.87    \n"},
      {"machine-readable progress and words ending in time= stay",
       "out_time=00:00:01.000000\nruntime=00:00:01.00 uptime=1:02:03\n",
       "out_time=00:00:01.000000\nruntime=00:00:01.00 uptime=1:02:03\n"},
  };
}

// Feeds the text to one rewriter, split at the given offsets, and joins what comes back. The cuts
// have to be in ascending order and no larger than the text: a smaller one would make cut - from
// wrap around, and the rest of the text would be fed more than once. Flush comes last, because a
// token at the very end may still be held back.
std::string RewriteInPieces(const std::string& text, const std::vector<size_t>& cuts) {
  std::string out;
  ProgressRewriter rewriter;
  size_t from = 0;
  for (size_t cut : cuts) {
    out += rewriter.Feed(std::string_view(text).substr(from, cut - from));
    from = cut;
  }
  out += rewriter.Feed(std::string_view(text).substr(from));
  return out + rewriter.Flush();
}

TEST(ProgressRewriter, RewritesEachGenerationsReports) {
  for (const Generation& g : Generations()) {
    EXPECT_EQ(RewriteInPieces(g.original, {}), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, GivesTheSameTextWhereverAPipeSplitsIt) {
  for (const Generation& g : Generations()) {
    // The range includes 0 and the full length, so an empty first or last piece is tried as well.
    // ASSERT stops at the first bad cut, which is enough to find the place.
    for (size_t cut = 0; cut <= g.original.size(); ++cut) {
      ASSERT_EQ(RewriteInPieces(g.original, {cut}), g.rewritten) << g.name << ", cut at " << cut;
    }
    // Byte by byte: every read returns one byte.
    std::vector<size_t> everyByte;
    // Starting at 1 and stopping before the length gives n - 1 cuts for n bytes, so every piece is
    // exactly one byte and none is empty.
    for (size_t cut = 1; cut < g.original.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(RewriteInPieces(g.original, everyByte), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, KeepsBackOnlyAnUnfinishedTimeAndNeverMuch) {
  // One rewriter serves the whole test, so the steps depend on their order: each continues from
  // what the previous one left. Feed returns what may go out now, and Pending tells whether
  // something is held back.
  ProgressRewriter r;
  // Text before the report goes out at once; the time waits for its end.
  EXPECT_EQ(r.Feed("frame=  250 fps= 50 size=  1024kB time=00:00:4"), "frame=  250 fps= 50 size=  1024kB ");
  EXPECT_TRUE(r.Pending());
  // The two pieces join to 00:00:41.60, and the space after it shows that the clock is complete.
  // The marker is held back together with its digits, so nothing already written has to be taken
  // back.
  EXPECT_EQ(r.Feed("1.60 bitrate= 201.6kbits/s\r"), "time=41.60 bitrate= 201.6kbits/s\r");
  EXPECT_FALSE(r.Pending());
  // A piece that ends on the first letters of the marker.
  EXPECT_EQ(r.Feed("x tim"), "x ");
  EXPECT_EQ(r.Feed("e=00:00:01.00 "), "time=1.00 ");
  // "ti" that turns out to be another word goes out unchanged.
  EXPECT_EQ(r.Feed("a ti"), "a ");
  // The held "ti" could still have become "time=". The next letter rules that out, and both parts
  // go out together in their original order.
  EXPECT_EQ(r.Feed("tle"), "title");
  // A quiet stretch lets a kept-back token go as it stands.
  EXPECT_EQ(r.Feed(" time=00:0"), " ");
  // Flush hands over the unfinished token unconverted. "00:0" is no complete clock, and waiting
  // longer would hide text from a reader that expects it.
  EXPECT_EQ(r.Flush(), "time=00:0");
  EXPECT_FALSE(r.Pending());
  // A run of time characters longer than any time is not held.
  const std::string longRun = " time=" + std::string(ProgressRewriter::kMaxCarry, '0');
  // The token is five characters longer than kMaxCarry, so it goes out in the same call. The limit
  // bounds both the memory held and the delay, whatever the input is.
  EXPECT_EQ(r.Feed(longRun), longRun);
}

TEST(ProgressRewriter, LeavesATimeTooLongToKeepBackAsItStandsWhereverItIsCut) {
  // Longer than the carry, and a valid clock up to the letters at its end: a
  // read that ended before them must not rewrite the start alone.
  const std::string longTime = "time=00:00:01.5" + std::string(ProgressRewriter::kMaxCarry, '0');
  // Both cases continue with an ordinary time, which shows that rewriting resumes after the long
  // token: 1:2:3.4 becomes 3600 + 120 + 3 = 3723 with ".4". In the second case the long token is a
  // valid clock to its end and still stays, so the outcome depends on its length and not on where
  // a read happened to stop.
  const struct {
    std::string text;
    std::string rewritten;
  } cases[] = {
      {longTime + "N/A time=1:2:3.4\r", longTime + "N/A time=3723.4\r"},
      {longTime + " time=00:00:02.00\r", longTime + " time=2.00\r"},
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
      ASSERT_EQ(RewriteInPieces(c.text, {cut}), c.rewritten) << "cut at " << cut;
    }
  }
}

TEST(ConsoleRelay, WritesPromptlyAndLetsGoOnIdleAndEnd) {
  std::vector<std::string> writes;
  // Each call of the writer becomes one entry, so the test sees where the output is divided and
  // not just its joined text. The view is copied into a string because it need not outlive the
  // call.
  ConsoleRelay relay([&](std::string_view t) { writes.emplace_back(t); });
  relay.Text("  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n");
  ASSERT_EQ(writes.size(), 1u);  // probe text goes out in the same call
  // "frame= 1 " goes out at once and "time=00:00:0" is held. Idle then releases the held part
  // unconverted, and since its start is already written, the "1.00" that follows must stay as it
  // is too; rewriting it would give a mixture of both forms.
  relay.Text("frame= 1 time=00:00:0");
  relay.Idle();
  relay.Text("1.00 bitrate=1\r");
  // This clock looks complete, but nothing after it proves that no more digits will come. End
  // therefore writes it as it stands, as the last expected entry shows.
  relay.Text("frame= 2 time=00:00:02.50");
  relay.End();
  EXPECT_EQ(writes,
            (std::vector<std::string>{"  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n", "frame= 1 ",
                                      "time=00:00:0", "1.00 bitrate=1\r", "frame= 2 ", "time=00:00:02.50"}));
}

// ---------------------------------------------------------------- Windows rules

TEST(WindowsCommandLine, SplitsTheProgramsLinesIntoItsPieces) {
  // The probe and a conversion line exactly as the program writes them,
  // double space before -acodec included.
  EXPECT_EQ(
      SplitWindowsCommandLine("\"C:\\Program Files\\Flickwright\\Flickwright.dll\" -i \"D:\\Clips\\my clip.mov\""),
      (Args{"C:\\Program Files\\Flickwright\\Flickwright.dll", "-i", "D:\\Clips\\my clip.mov"}));
  // The double space before -acodec must not produce an empty argument, which would shift options
  // against their values. The quotes are dropped, and the space inside "D:\\a b" does not split
  // the path.
  EXPECT_EQ(SplitWindowsCommandLine("\"C:\\F\\Flickwright.dll\" -i \"D:\\a b\\c.mov\" -y -vcodec "
                                    "mpeg4 -b 800k  -acodec libfaac -ab 128000 -ar 48000 -ac 2 "
                                    "\"D:\\Out\\c.mp4\""),
            (Args{"C:\\F\\Flickwright.dll", "-i", "D:\\a b\\c.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "-acodec",
                  "libfaac", "-ab", "128000", "-ar", "48000", "-ac", "2", "D:\\Out\\c.mp4"}));
}

TEST(WindowsCommandLine, FollowsTheRuntimesBackslashAndQuoteRules) {
  const std::pair<const char*, Args> cases[] = {
      {"p a\\\\b \"c d\" e", {"p", "a\\\\b", "c d", "e"}},
      {"p \"a\\\"b\" c", {"p", "a\"b", "c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
      {"p \"\" x", {"p", "", "x"}},
      {"\"C:\\a dir\\\"x y", {"C:\\a dir\\x", "y"}},  // backslashes in the name are plain
      {"  p\t a ", {"p", "a"}},
      {"", {}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitWindowsCommandLine(line), args) << line;
}

TEST(WindowsCommandLine, QuotingGivesEveryArgumentBack) {
  // These are the arguments that are awkward to quote: an empty one, which would vanish without
  // quotes, one with a tab, and one with spaces that ends in a backslash. That backslash has to be
  // doubled, or it would escape the closing quote and swallow the next argument. The first entry
  // is read by the rules for program names, so it holds no quote.
  const Args args = {"C:\\Program Files\\ffmpeg.exe",
                     "-i",
                     "D:\\Clips\\caf\xC3\xA9 and spaces.mov",
                     "",
                     "a\"b",
                     "ends in backslash\\",
                     "two\\\\\"quotes\\\"",
                     "tab\there",
                     "D:\\Out\\clip.dvd(ntsc).vob"};
  const std::string line = JoinWindowsCommandLine(args);
  EXPECT_EQ(SplitWindowsCommandLine(line), args) << line;
  EXPECT_EQ(QuoteWindowsArgument("-vcodec"), "-vcodec");  // plain words stay bare
}

// ---------------------------------------------------------------- search

TEST(FindTranscoder, LooksBesideTheFrontFirstThenPathInOrder) {
  // programs plays the file system, and asked records the order of the lookups. The lambda holds
  // both by reference, so assigning a new set before a search is enough to change what exists.
  std::vector<std::string> asked;
  std::set<std::string> programs;
  auto isProgram = [&](const std::string& p) {
    asked.push_back(p);
    return programs.count(p) > 0;
  };
  programs = {"/opt/fw/ffmpeg", "/usr/bin/ffmpeg"};
  EXPECT_EQ(FindTranscoder("/opt/fw/", "/usr/local/bin:/usr/bin", kPosixSearch, isProgram), "/opt/fw/ffmpeg");
  programs = {"/usr/bin/ffmpeg", "/bin/ffmpeg"};
  // The first search left its own entries in the record; without clearing them the comparison
  // below would fail.
  asked.clear();
  // The search stops at its first hit, so /bin/ffmpeg is not asked for although it exists in this
  // set. The entry /usr/bin/ already ends in a slash and gets no second one.
  EXPECT_EQ(FindTranscoder("/opt/fw/", "/usr/local/bin::/usr/bin/:/bin", kPosixSearch, isProgram), "/usr/bin/ffmpeg");
  // The empty entry (the current folder) is not looked in.
  EXPECT_EQ(asked, (Args{"/opt/fw/ffmpeg", "/usr/local/bin/ffmpeg", "/usr/bin/ffmpeg"}));
  programs = {"C:\\Tools\\ffmpeg.exe"};
  // Windows allows quotes around a PATH entry. They have to come off before the file name is
  // added, or the path asked for would contain them.
  EXPECT_EQ(FindTranscoder("C:\\App\\", "C:\\Windows;\"C:\\Tools\";", kWindowsSearch, isProgram),
            "C:\\Tools\\ffmpeg.exe");
  programs.clear();
  // With neither a folder nor a PATH the result is empty, not a bare "ffmpeg" left for the system
  // to look up.
  EXPECT_FALSE(FindTranscoder("", "", kPosixSearch, isProgram).has_value());
}

TEST(TranscoderChoices, The64BitFfmpegBesideTheFrontComesFirstOnX64WindowsOnly) {
  const std::string x64 = "C:\\App\\ffmpeg-x64.exe", x86 = "C:\\App\\ffmpeg.exe";
  const std::string onPath = "C:\\Tools\\ffmpeg.exe";
  struct Case {
    const char* what;
    Machine machine;
    std::set<std::string> programs;
    Args choices;
  };
  // The choices are in order of preference. PATH is searched only when no plain ffmpeg.exe lies
  // beside the front, so the first row leaves out the one on PATH and the third adds it behind the
  // 64-bit one. On the x86 and ARM machines the 64-bit program is passed over even when it is the
  // only one, and the result may then be empty.
  const Case cases[] = {
      {"x64: both, 64-bit first", Machine::kX64, {x64, x86, onPath}, {x64, x86}},
      {"x64 without the 64-bit one", Machine::kX64, {x86, onPath}, {x86}},
      {"x64 with only the 64-bit one beside, PATH after it", Machine::kX64, {x64, onPath}, {x64, onPath}},
      {"x64 with the 64-bit one alone", Machine::kX64, {x64}, {x64}},
      {"32-bit Windows", Machine::kX86, {x64, x86}, {x86}},
      {"32-bit Windows with only the 64-bit one", Machine::kX86, {x64}, {}},
      {"Windows on ARM", Machine::kArm64, {x64, x86}, {x86}},
      {"nothing", Machine::kX64, {}, {}},
  };
  for (const Case& c : cases) {
    auto isProgram = [&](const std::string& p) { return c.programs.count(p) > 0; };
    EXPECT_EQ(TranscoderChoices("C:\\App\\", "C:\\Windows;C:\\Tools", kWindowsSearch, c.machine, isProgram), c.choices)
        << c.what;
  }
  // A 64-bit FFmpeg is looked for beside the front only, never on PATH, and
  // not at all where the front's folder is unknown.
  auto onPathOnly = [&](const std::string& p) { return p == "C:\\Tools\\ffmpeg-x64.exe" || p == onPath; };
  // The lookup claims that a 64-bit program exists in the PATH folder as well. It is absent from
  // the result, which shows that PATH is searched for the plain name alone.
  EXPECT_EQ(TranscoderChoices("C:\\App\\", "C:\\Tools", kWindowsSearch, Machine::kX64, onPathOnly), Args{onPath});
  // This lookup accepts any path with "ffmpeg" in it, so a candidate that should not be asked for
  // would appear in the result. With an empty folder, a 64-bit name built from it would be a bare
  // relative name, and the next check rules that out.
  auto anywhere = [](const std::string& p) { return p.find("ffmpeg") != std::string::npos; };
  EXPECT_EQ(TranscoderChoices("", "C:\\Tools", kWindowsSearch, Machine::kX64, anywhere), Args{onPath});
  // Elsewhere there is one FFmpeg.
  EXPECT_EQ(TranscoderChoices("/opt/fw/", "/usr/bin", kPosixSearch, Machine::kX64, anywhere), Args{"/opt/fw/ffmpeg"});
}

}  // namespace
}  // namespace tool
