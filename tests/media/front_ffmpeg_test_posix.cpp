// The front with Debian's real FFmpeg: the program's own command lines, from
// .mov clips made here, give files ffprobe confirms; the rewritten reports
// read as rising progress; the front's search, messages and exit codes; and
// FFmpeg ends with the front.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "front_formats.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"
#include "job/parsing.h"

namespace fronttest {
namespace {

const std::string kFront = FW_FRONT_PATH;

struct Clip {
  std::string name;               // UTF-8
  std::vector<std::string> make;  // ffmpeg's options that write it
  int width, height;
  int channels;  // 0: no sound
};

// Short, small clips, each with something the program must cope with.
const std::vector<Clip>& Clips() {
  static const std::vector<Clip> clips = {
      {"odd size 29.97 fps \xC3\xA9t\xC3\xA9 \xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.mov",
       {"-f", "lavfi", "-i", "testsrc=size=321x241:rate=30000/1001:duration=2", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "mpeg4", "-c:a", "aac"},
       321,
       241,
       2},
      {"silent.mov",
       {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
        "-pix_fmt", "yuv420p"},
       320,
       240,
       0},
      {"mono sound.mov",
       {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=24:duration=2", "-f", "lavfi", "-i",
        "sine=frequency=300:sample_rate=22050:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
        "yuv420p", "-c:a", "aac", "-ac", "1"},
       176,
       144,
       1},
  };
  return clips;
}

class FrontWithFfmpeg : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    for (const Clip& clip : Clips()) {
      std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
      argv.insert(argv.end(), clip.make.begin(), clip.make.end());
      argv.push_back((*dir_ / clip.name).string());
      const RunResult made = RunProgram(argv);
      ASSERT_EQ(made.exitCode, 0) << made.output;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static fs::path ClipPath(const Clip& clip) { return *dir_ / clip.name; }

  // Runs a command line as the program builds it on Linux.
  static RunResult RunCommand(const transcoder::TCommandLine& command) {
    std::vector<std::string> argv;
    for (const std::u16string& arg : command.args) argv.push_back(Utf16ToUtf8(arg));
    return RunProgram(argv);
  }

  static TempDir* dir_;
};

TempDir* FrontWithFfmpeg::dir_ = nullptr;

// The loudest sample of a file's sound in dB (-91 for digital silence).
double MaxVolume(const fs::path& file) {
  const RunResult r = RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-i", file.string(), "-map", "0:a:0", "-af",
                                  "volumedetect", "-f", "null", "-"});
  const size_t at = r.output.find("max_volume: ");
  return at == std::string::npos ? 0 : atof(r.output.c_str() + at + 12);
}

// A console text cut into the pieces a tick could read: each report ends at a
// carriage return or line feed.
std::vector<std::string> Reports(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    current += c;
    if (c == '\r' || c == '\n') {
      out.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

TEST_F(FrontWithFfmpeg, ProbeReportsDurationAndBitrateTheProgramReads) {
  for (const Clip& clip : Clips()) {
    const std::u16string source = ClipPath(clip).u16string();
    const transcoder::TCommandLine probe = BuildCommandLine(Utf8ToUtf16(kFront), source, u"", jpProbe, 0, u"");
    const RunResult r = RunCommand(probe);
    SCOPED_TRACE(clip.name + "\n" + r.output);
    EXPECT_NE(r.output.find("Duration: 00:00:02."), std::string::npos);
    EXPECT_NE(r.output.find("bitrate: "), std::string::npos);
    // The name passed through whole, letters outside ASCII included.
    EXPECT_NE(r.output.find(clip.name), std::string::npos);
    const std::u16string text = Utf8ToUtf16(r.output);
    EXPECT_EQ(ParseDuration(text, kInvariantFormat), 2u);
    EXPECT_GT(TryTextToInt(ParseBitrate(text)).value_or(0), 0);
  }
}

TEST_F(FrontWithFfmpeg, EveryFormatGivesTheFileItNamesAndReportsProgressInSeconds) {
  for (const Clip& clip : Clips()) {
    const std::u16string source = ClipPath(clip).u16string();
    const RunResult probe = RunCommand(BuildCommandLine(Utf8ToUtf16(kFront), source, u"", jpProbe, 0, u""));
    const std::u16string bitrate = ParseBitrate(Utf8ToUtf16(probe.output));
    for (const Expected& e : kFormats) {
      const fs::path out = *dir_ / (ClipPath(clip).stem().u8string() + Utf16ToUtf8(OutputSuffix(e.index)));
      const transcoder::TCommandLine command =
          BuildCommandLine(Utf8ToUtf16(kFront), source, out.u16string(), jpConvert, e.index, bitrate);
      const RunResult r = RunCommand(command);
      SCOPED_TRACE(clip.name + ", format " + std::to_string(e.index) + "\n" + Utf16ToUtf8(command.text) + "\n" +
                   r.output);
      ASSERT_EQ(r.exitCode, 0);

      const Probed p = ProbeFile(out);
      EXPECT_NE(p.format.find(e.container), std::string::npos) << p.format;
      if (*e.brand) {
        EXPECT_EQ(p.brand, e.brand);
      }
      const ProbedStream* v = p.First("video");
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->codec, e.video);
      if (*e.tag) {
        EXPECT_EQ(v->tag, e.tag);
      }
      // The formats that keep the source's size code an odd one as the
      // nearest even size (here one pixel less each way).
      EXPECT_EQ(v->width, e.width ? e.width : clip.width - clip.width % 2);
      EXPECT_EQ(v->height, e.height ? e.height : clip.height - clip.height % 2);
      const ProbedStream* a = p.First("audio");
      if (clip.channels == 0 && e.index == 7) {
        // FFmpeg's PSP muxer wants a sound track: a silent stereo one, as
        // long as the video.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(p.Count("audio"), 1u);
        EXPECT_EQ(a->codec, e.audio);
        EXPECT_EQ(a->channels, 2);
        EXPECT_NEAR(p.duration, 2.0, 0.25);
        EXPECT_LT(MaxVolume(out), -80.0);
      } else if (clip.channels == 0) {
        EXPECT_EQ(a, nullptr);
      } else {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(p.Count("audio"), 1u);
        EXPECT_EQ(a->codec, e.audio);
        // The movie's own sound, not silence in its place.
        if (e.index == 7) {
          EXPECT_GT(MaxVolume(out), -30.0);
        }
      }

      // No clock is left for the program to trip over, and its own reading
      // of the reports rises to the end.
      EXPECT_EQ(r.output.find("time=00:"), std::string::npos);
      const uint32_t duration = ParseDuration(Utf8ToUtf16(r.output), kInvariantFormat);
      ASSERT_EQ(duration, 2u);
      std::vector<int32_t> positions;
      for (const std::string& report : Reports(r.output)) {
        if (auto pos = ParseProgress(Utf8ToUtf16(report), duration, 0, 100, kInvariantFormat)) {
          positions.push_back(*pos);
        }
      }
      ASSERT_FALSE(positions.empty());
      EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
      EXPECT_GE(positions.back(), 95);
    }
  }
}

TEST_F(FrontWithFfmpeg, ALongerConversionReportsRisingPositionsOnTheWay) {
  // Read at the source's own pace (-re), 4 s of video give a report about
  // every half second.
  const fs::path source = *dir_ / "four seconds.mov";
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=160x120:rate=25:duration=4", "-c:v", "mpeg4", source.string()})
                .exitCode,
            0);
  const RunResult r = RunProgram({kFront, "-re", "-i", source.string(), "-y", "-target", "pal-vcd",
                                  (*dir_ / "four seconds.vcd(pal).vob").string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<int32_t> positions;
  for (const std::string& report : Reports(r.output)) {
    if (auto pos = ParseProgress(Utf8ToUtf16(report), 4, 0, 100, kInvariantFormat)) {
      positions.push_back(*pos);
    }
  }
  SCOPED_TRACE(r.output);
  ASSERT_GE(positions.size(), 4u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_LT(positions.front(), 50);
  EXPECT_EQ(positions.back(), 100);
}

TEST_F(FrontWithFfmpeg, PassesFfmpegsExitCodeAndItsErrors) {
  const fs::path notVideo = *dir_ / "not a movie.mov";
  std::ofstream(notVideo) << "This is a text file, not a movie.\n";
  const RunResult r = RunProgram(
      {kFront, "-i", notVideo.string(), "-y", "-target", "pal-vcd", (*dir_ / "not a movie.vcd(pal).vob").string()});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("Invalid data found when processing input"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(*dir_ / "not a movie.vcd(pal).vob"));
}

// Ending the front by force leaves no FFmpeg behind: killed alone (FFmpeg
// gets the parent-death signal) or with its process group.
TEST_F(FrontWithFfmpeg, FfmpegEndsWhenTheFrontIsKilled) {
  const fs::path source = ClipPath(Clips()[0]);
  for (const bool wholeGroup : {false, true}) {
    SCOPED_TRACE(wholeGroup ? "process group killed" : "front alone killed");
    const fs::path out = *dir_ / "killed.vob";
    // -re: the clip is read at its own pace, over and over, so the
    // conversion runs until it is ended.
    Running front(
        {kFront, "-re", "-stream_loop", "-1", "-i", source.string(), "-y", "-target", "ntsc-dvd", out.string()});
    ASSERT_TRUE(WaitUntil([&] {
      front.Pump();
      return front.Output().find("time=") != std::string::npos;
    })) << front.Output();
    std::vector<pid_t> ffmpeg = ChildrenOf(front.Pid());
    ASSERT_EQ(ffmpeg.size(), 1u);
    kill(wholeGroup ? -front.Pid() : front.Pid(), SIGKILL);
    EXPECT_EQ(front.Wait(), 128 + SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(ffmpeg[0]); }));
  }
}

// Movies FFmpeg cannot convert whole (movie_clips.py makes them with
// Debian's FFmpeg, patched where no writer makes them): each fails with a
// non-zero exit and, last, one line that names what cannot be converted.
// Where the listing shows it, before anything is written; where only the
// conversion shows it (a picture labelled as a codec it is not: FFmpeg lists
// a decoder and a pixel format, decodes no frame and exits 0), the file
// FFmpeg wrote without the picture is removed.
TEST(FrontRefusals, EachMovieFfmpegCannotConvertWholeFailsWithALineNamingWhat) {
  TempDir dir;
  const RunResult made = RunProgram({FW_PYTHON, FW_MOVIE_CLIPS, "make", dir.Path().string(), "failures"});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  struct Case {
    const char* clip;
    const char* line;  // after "Flickwright.dll: <clip>: "
  };
  const Case cases[] = {
      {"no decoder.mov", "FFmpeg has no decoder for its video (stream #0:0, none (vvc1)): nothing was converted."},
      {"undecodable sound.mov",
       "FFmpeg has no decoder for its sound (stream #0:1, none (apac)): nothing was converted."},
      {"reference.mov",
       "its media is in another file (a reference movie, stream #0:0, h264 (avc1)), which is not opened: nothing was "
       "converted."},
      {"mislabelled.mov",
       "FFmpeg decoded no picture from its video (stream #0:0, rawvideo (2vuy)): it cannot be converted. What FFmpeg "
       "wrote was removed."},
  };
  for (const Case& c : cases) {
    const fs::path clip = dir / ("clips/" + std::string(c.clip));
    ASSERT_TRUE(fs::exists(clip)) << c.clip;
    // A format that keeps the source's size and one with a fixed frame.
    for (const int index : {0, 3}) {
      const fs::path out = dir / ("out/" + clip.stem().string() + Utf16ToUtf8(OutputSuffix(index)));
      std::vector<std::string> argv;
      for (const std::u16string& arg :
           BuildCommandLine(Utf8ToUtf16(kFront), clip.u16string(), out.u16string(), jpConvert, index, u"800").args) {
        argv.push_back(Utf16ToUtf8(arg));
      }
      const RunResult r = RunProgram(argv);
      SCOPED_TRACE(std::string(c.clip) + ", format " + std::to_string(index) + "\n" + r.output);
      EXPECT_NE(r.exitCode, 0);
      const std::string line = "Flickwright.dll: " + clip.string() + ": " + c.line + "\n";
      ASSERT_GE(r.output.size(), line.size());
      EXPECT_EQ(r.output.substr(r.output.size() - line.size()), line);
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

TEST(FrontRelay, LetsAKeptBackTokenGoWhenFfmpegFallsQuiet) {
  TempDir dir;
  const fs::path front = dir / "Flickwright.dll";
  fs::copy_file(kFront, front);
  const fs::path stand = dir / "ffmpeg";
  std::ofstream(stand) << "#!/bin/sh\nprintf 'frame=  1 time=00:0' >&2\nexec sleep 60\n";
  fs::permissions(stand, fs::perms::owner_all);
  Running running({front.string()});
  EXPECT_TRUE(WaitUntil([&] {
    running.Pump();
    return running.Output() == "frame=  1 time=00:0";
  })) << running.Output();
}

TEST(FrontSearch, WithoutFfmpegItSaysSoAndFails) {
  TempDir dir;
  const fs::path front = dir / "Flickwright.dll";
  fs::copy_file(kFront, front);
  const RunResult r = RunProgram({front.string(), "-i", "x.mov"}, {{"PATH", "/nonexistent"}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("FFmpeg was not found"), std::string::npos) << r.output;
}

TEST(FrontSearch, AnFfmpegThatCannotBeStartedIsReported) {
  TempDir dir;
  const fs::path front = dir / "Flickwright.dll";
  fs::copy_file(kFront, front);
  const fs::path broken = dir / "ffmpeg";
  std::ofstream(broken) << "not a program";
  fs::permissions(broken, fs::perms::owner_all);
  const RunResult r = RunProgram({front.string(), "-i", "x.mov"});
  EXPECT_EQ(r.exitCode, 126);
  EXPECT_NE(r.output.find("FFmpeg could not be started: " + broken.string()), std::string::npos) << r.output;
}

TEST(FrontSearch, PrefersTheFfmpegBesideItAndRelaysItsTextAndCode) {
  TempDir dir;
  const fs::path front = dir / "Flickwright.dll";
  fs::copy_file(kFront, front);
  // A stand-in that shows its arguments, writes a report split across two
  // writes, and fails.
  const fs::path stand = dir / "ffmpeg";
  std::ofstream(stand) << "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo\n"
                          "printf 'frame=  1 size=  0KiB time=00:01:0' >&2\n"
                          "sleep 0.2\n"
                          "printf '2.50 bitrate=N/A elapsed=0:00:00.50\\r' >&2\n"
                          "exit 3\n";
  fs::permissions(stand, fs::perms::owner_all);
  const RunResult r =
      RunProgram({front.string(), "-i", "/a b/c.mov", "-y", "-b", "800k", "-acodec", "libfaac", "/o/c.mp4"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.output,
            "[-hide_banner][-nostdin][-i][/a b/c.mov][-y][-b:v][800k][-acodec][aac][/o/c.mp4]\n"
            "frame=  1 size=  0KiB time=62.50 bitrate=N/A elapsed=0:00:00.50\r");
}

}  // namespace
}  // namespace fronttest
