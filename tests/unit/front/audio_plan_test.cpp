// The audio plan from movies as FFmpeg 4.1, 5.1 and 7 list them: which sound
// track is taken, two labelled mono tracks joined, the sound laid on the
// movie's timeline, PSP's silent track, and the sound FFmpeg cannot decode.
#include "front/audio_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "front/stream_listing.h"

namespace front {
namespace {

// Console text goes through a StreamListing to become a SourceMovie, and PlanAudio turns that
// movie and the output's needs into a plan. The tests compare the plan's parts: the streams to
// take, the filter over them, a generated source, extra options, and the track that could not be
// decoded. The listing has to be ended before the movie is read from it. Because the input is
// FFmpeg's own wording, the tests cover the reading of the listing as well as the choice of
// tracks.
SourceMovie Listed(const std::string& text) {
  StreamListing listing;
  listing.Feed(text);
  listing.End();
  return listing.Movie();
}

// The form of 4.1: four spaces of indent, and the language directly after the stream number.
const std::string kVideo41 =
    "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080, 29.97 fps (default)\n";
// The form of 5.1: two spaces of indent and the track's id in square brackets, here without a
// language.
const std::string kVideo51 =
    "  Stream #0:0[0x1]: Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), 320x240 [SAR "
    "1:1 DAR 4:3], 777 kb/s, 30 fps, 30 tbr, 15360 tbn (default)\n";
// The form of 7: the id in brackets and the language after it.
const std::string kVideo7 =
    "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, bt2020nc/bt2020/"
    "arib-std-b67), 1920x1080, 11941 kb/s, 29.98 fps, 29.97 tbr, 600 tbn (default)\n";
// FFmpeg 5.1 and 7 warn so of a codec they do not know.
std::string UnknownCodec(int stream, const char* what) {
  // The number is the one the listing shows after "#0:", which ties the warning to its track. The
  // cases put this line before the listing, so it is read before the track it speaks of.
  return "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Could not find codec parameters for stream " +
         std::to_string(stream) + " (" + what + "): unknown codec\n";
}

// The fill every sound gets: from the movie's start, gaps filled.
const std::string kFill = "aresample=async=1:min_hard_comp=0.02:first_pts=0";
// The first flag asks for a silent track when the movie has no sound; the second brings the
// options for AVI.
const OutputAudio kAnyFormat{false, false};
const OutputAudio kPsp{true, false};
const OutputAudio kAvi{false, true};

// Being decodable counts before the default flag, and the flag before the order. In the iPhone
// case track 1 is the default but has no decoder, so track 2 is taken; with no flag at all, track
// 1 is. Two tracks are joined only if they are the first two, are labelled left and right, and can
// both be decoded.
TEST(PlanAudio, TakesTheDecodableDefaultElseTheFirstAndJoinsLabelledMono) {
  struct Case {
    const char* what;
    std::string listing;
    OutputAudio output;
    // In the order the filter takes them as inputs, not the order of the movie. With the right
    // channel in track 1 and the left in track 2 this is {2, 1}, so input 0 is the left one and
    // the map in the filter stays the same.
    std::vector<int> streams;
    // For a pair the join stands before the fill, so the gaps are filled in one stereo sound and
    // not in each mono track separately.
    std::string filter;
  };
  const Case cases[] = {
      {"4.1: the one track",
       kVideo41 +
           "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 2 kb/s (default)\n",
       kAnyFormat,
       {1},
       kFill},
      {"7.1: an iPhone's spatial audio is the default, but FFmpeg has no decoder for it",
       UnknownCodec(1, "Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s") + kVideo7 +
           "  Stream #0:1[0x2](und): Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s (default)\n"
           "  Stream #0:2[0x3](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 214 kb/s\n",
       kAnyFormat,
       {2},
       kFill},
      {"5.1: the default among several, not the first",
       kVideo51 + "  Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s\n"
                  "  Stream #0:2[0x3](fra): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s "
                  "(default)\n",
       kAnyFormat,
       {2},
       kFill},
      {"5.1: none flagged, the first",
       kVideo51 + "  Stream #0:1[0x2]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 5.1(side), s16, 4608 kb/s\n"
                  "  Stream #0:2[0x3]: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s\n",
       kAnyFormat,
       {1},
       kFill},
      {"5.1: a track whose media is in another file is passed over",
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Skipped opening external track: stream 1, alias: path='/m/a.aif'\n" +
           kVideo51 +
           "  Stream #0:1[0x2]: Audio: pcm_s16be (twos / 0x736F7774), 44100 Hz, stereo, s16, 1411 kb/s (default)\n"
           "  Stream #0:2[0x3]: Audio: pcm_s16be (twos / 0x736F7774), 44100 Hz, stereo, s16, 1411 kb/s\n",
       kAnyFormat,
       {2},
       kFill},
      // As an editor exports a stereo mix: two mono tracks, the first
      // labelled left, the second right, in either order.
      {"5.1: mono left and right joined into stereo",
       kVideo51 +
           "  Stream #0:1[0x2]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FL), s16, 768 kb/s "
           "(default)\n"
           "  Stream #0:2[0x3]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FR), s16, 768 kb/s\n",
       kAnyFormat,
       {1, 2},
       "join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR," + kFill},
      {"4.1: right first, left second",
       kVideo41 +
           "    Stream #0:1(und): Audio: pcm_s24be (in24 / 0x34326E69), 48000 Hz, 1 channels (FR), s32 (24 bit), "
           "1152 kb/s (default)\n"
           "    Stream #0:2(und): Audio: pcm_s24be (in24 / 0x34326E69), 48000 Hz, 1 channels (FL), s32 (24 bit), "
           "1152 kb/s\n",
       kAnyFormat,
       {2, 1},
       "join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR," + kFill},
      {"two mono tracks without labels are two versions, not a pair",
       kVideo51 + "  Stream #0:1[0x2]: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 64 kb/s (default)\n"
                  "  Stream #0:2[0x3]: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 64 kb/s\n",
       kAnyFormat,
       {1},
       kFill},
      {"left and right but not the first two tracks",
       kVideo51 +
           "  Stream #0:1[0x2]: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s (default)\n"
           "  Stream #0:2[0x3]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FL), s16, 768 kb/s\n"
           "  Stream #0:3[0x4]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FR), s16, 768 kb/s\n",
       kAnyFormat,
       {1},
       kFill},
      {"a labelled pair one of which cannot be decoded",
       UnknownCodec(2, "Audio: none (zzzz / 0x7A7A7A7A), 48000 Hz, 1 channels (FR)") + kVideo51 +
           "  Stream #0:1[0x2]: Audio: pcm_s16le (sowt / 0x74776F73), 48000 Hz, 1 channels (FL), s16, 768 kb/s "
           "(default)\n"
           "  Stream #0:2[0x3]: Audio: none (zzzz / 0x7A7A7A7A), 48000 Hz, 1 channels (FR)\n",
       kAnyFormat,
       {1},
       kFill},
      {"PSP takes the movie's own sound",
       kVideo51 + "  Stream #0:1[0x2]: Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono, fltp, 69 kb/s (default)\n",
       kPsp,
       {1},
       kFill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AudioPlan plan = PlanAudio(Listed(c.listing), c.output);
    EXPECT_EQ(plan.streams, c.streams);
    EXPECT_EQ(plan.filter, c.filter);
    // The movie's own sound is used, so nothing is generated, not even for PSP.
    EXPECT_TRUE(plan.generated.empty());
    EXPECT_TRUE(plan.options.empty());
    // One decodable track is enough. In the labelled pair whose second track has no decoder, the
    // first is taken alone and the second is not reported.
    EXPECT_FALSE(plan.undecodable.has_value());
    // The same sound in AVI, where the MP3 encoder's delay stays its own.
    const AudioPlan avi = PlanAudio(Listed(c.listing), kAvi);
    EXPECT_EQ(avi.streams, c.streams);
    // Tells FFmpeg's muxer not to shift the timestamps when some are negative. The other outputs
    // get no options for the same movies, as checked above.
    EXPECT_EQ(avi.options, (std::vector<std::string>{"-avoid_negative_ts", "disabled"}));
  }
}

TEST(PlanAudio, MakesPspSilenceAndStopsAtSoundItCannotDecode) {
  // No sound: nothing, but PSP's silent track as long as the video.
  for (const std::string& video : {kVideo41, kVideo51, kVideo7}) {
    // A movie without sound is no error: every part of the plan stays empty.
    const AudioPlan none = PlanAudio(Listed(video), kAnyFormat);
    EXPECT_TRUE(none.streams.empty() && none.generated.empty() && none.filter.empty() && none.options.empty());
    const AudioPlan psp = PlanAudio(Listed(video), kPsp);
    EXPECT_EQ(psp.generated, "anullsrc=channel_layout=stereo:sample_rate=44100");
    EXPECT_TRUE(psp.streams.empty());
    // The silence source has no end of its own. This option ends the output with its shortest
    // stream, which is the video.
    EXPECT_EQ(psp.options, std::vector<std::string>{"-shortest"});
  }
  // Sound, none of which FFmpeg can decode: the track that would have been
  // taken, in every format, and PSP's silence is no way round it.
  struct Case {
    const char* what;
    std::string listing;
    // The index of the track the plan must name, as it appears in the listing.
    int undecodable;
  };
  // The 4.1 case has no warning in front of it, so the track's own line has to be enough. That
  // line shows no sample format, such as fltp, after the channel layout, where the decodable
  // tracks above do.
  const Case cases[] = {
      {"5.1: the only track in a codec FFmpeg does not know",
       UnknownCodec(1, "Audio: none (apac / 0x63617061), 48000 Hz, stereo") + kVideo51 +
           "  Stream #0:1[0x2]: Audio: none (apac / 0x63617061), 48000 Hz, stereo (default)\n",
       1},
      {"4.1: a known codec this FFmpeg has no decoder for",
       kVideo41 + "    Stream #0:1(und): Audio: qdm2 (QDM2 / 0x324D4451), 22050 Hz, stereo, 48 kb/s (default)\n", 1},
      {"7.1: two undecodable tracks, the default named",
       UnknownCodec(1, "Audio: none (apac / 0x63617061), 48000 Hz, 4.0") +
           UnknownCodec(2, "Audio: none (apac / 0x63617061), 48000 Hz, 4.0") + kVideo7 +
           "  Stream #0:1[0x2](und): Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s\n"
           "  Stream #0:2[0x3](und): Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s (default)\n",
       2},
  };
  for (const Case& c : cases) {
    // PSP is included because its silent track must not hide that the movie has sound which would
    // be lost.
    for (const OutputAudio& output : {kAnyFormat, kPsp}) {
      SCOPED_TRACE(c.what);
      const AudioPlan plan = PlanAudio(Listed(c.listing), output);
      // Must stop the test here, because the next line reads the optional's value.
      ASSERT_TRUE(plan.undecodable.has_value());
      // With two undecodable tracks the default is named: track 2 in the last case, although track
      // 1 comes first.
      EXPECT_EQ(plan.undecodable->index, c.undecodable);
      EXPECT_TRUE(plan.generated.empty());
    }
  }
}

}  // namespace
}  // namespace front
