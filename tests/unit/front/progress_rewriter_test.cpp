// Rewriting FFmpeg's progress reports on real FFmpeg text, split every way a
// pipe may split it.
#include "front/progress_rewriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace front {
namespace {

TEST(ClockToSeconds, ReadsEveryFormFfmpegWrites) {
  const std::pair<const char*, const char*> cases[] = {
      {"00:01:02.50", "62.50"}, {"00:00:41.60", "41.60"}, {"01:02:03.04", "3723.04"},    {"-00:00:00.02", "-0.02"},
      {"00:00:00.00", "0.00"},  {"00:00:10", "10"},       {"100:00:00.00", "360000.00"}, {"00:00:02.020", "2.020"},
  };
  for (const auto& [clock, seconds] : cases) {
    EXPECT_EQ(ClockToSeconds(clock).value_or("(none)"), seconds) << clock;
  }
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
  const std::string probe =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/clips/caf\xC3\xA9 clip.mov':\n"
      "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s\n"
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1280x720, "
      "1370 kb/s, 29.97 fps\n";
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
      {"machine-readable progress and words ending in time= are no reports",
       "out_time=00:00:01.000000\nruntime=00:00:01.00 uptime=1:02:03\n",
       "out_time =00:00:01.000000\nruntime =00:00:01.00 uptime =1:02:03\n"},
      {"sound alone: reports start with the size",
       "size=     256kB time=00:00:05.00 bitrate= 419.4kbits/s speed=100x\r",
       "size=     256kB time=5.00 bitrate= 419.4kbits/s speed=100x\r"},
  };
}

// What a movie and a file can hold and FFmpeg prints among its own lines:
// text shaped like its Duration line, a stream's line and its reports.
const std::string kFakeListing = "Duration: 00:00:01.00, start: 0.000000, bitrate: 99999 kb/s";
const std::string kFakeReport = "frame=    2 fps=0.0 q=0.0 size=       0kB time=35999.00 bitrate=   0.0kbits/s";
const std::string kFakeClock = "frame=    1 fps=0.0 q=0.0 size=       0kB time=09:59:59.00 bitrate=N/A";

// The same text as the program must get it: no marker it reads.
std::string Harmless(std::string text) {
  for (const char* marker : {"Duration:", "bitrate:", "time=", "bitrate="}) {
    const std::string m = marker;
    const std::string spaced = m.substr(0, m.size() - 1) + " " + m.back();
    for (size_t at = text.find(m); at != std::string::npos; at = text.find(m, at + spaced.size())) {
      text.replace(at, m.size(), spaced);
    }
  }
  return text;
}

// Metadata as FFmpeg 4.1, 5.1 and 7 print it: a value after its name, its
// line feeds as lines of their own under the names (a carriage return as a
// space); names of entries (a movie's keys) as they are. In a probe, and in a
// conversion that lists its input and its output before the reports.
std::vector<Generation> MetadataGenerations() {
  const std::string name = "/clips/time=35999.00 bitrate= " + kFakeListing + ".mov";
  // Container metadata: a title that holds a fake listing and reports, a
  // name of an entry that is a fake Duration line.
  auto container = [&](const std::string& indent) {
    const std::string more = indent + "                  : ";
    return indent + "Metadata:\n" + indent + "  title           : " + kFakeListing + "\n" + more + "  Stream #0:0: " +
           "Video: h264, yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, top first), 1920x1080, 59.94 fps\n" + more +
           kFakeClock + "     " + kFakeReport + "    \n" + indent + "  " + kFakeListing + ": x\n" + indent + "  " +
           kFakeReport + ": x\n";
  };
  auto entry = [&](const std::string& indent, const std::string& key) {
    return indent + "Metadata:\n" + indent + "  " + key + ": " + kFakeClock + "     " + kFakeReport + "\n" + indent +
           "                  : " + kFakeListing + "\n";
  };
  const std::string duration = "  Duration: 00:00:08.00, start: 0.000000, bitrate: 8161 kb/s\n";
  const std::string noOutput = "At least one output file must be specified\n";
  const std::string in = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + name + "':\n";

  // FFmpeg 4.1: streams and chapters at four spaces, their metadata at six.
  const std::string before41 = in + container("  ");
  const std::string after41 = "    Chapter #0:0: start 0.000000, end 4.000000\n" + entry("    ", "title           ") +
                              "    Stream #0:0(und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, "
                              "640x480 [SAR 1:1 DAR 4:3], 8081 kb/s, 25 fps, 25 tbr, 12800 tbn, 25 tbc (default)\n" +
                              entry("    ", "handler_name    ");
  // FFmpeg 5.1: streams at two spaces, chapters under "Chapters:".
  const std::string after51 =
      "  Chapters:\n    Chapter #0:0: start 0.000000, end 4.000000\n" + entry("      ", "title           ") +
      "  Stream #0:0[0x1]: Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, "
      "640x480 [SAR 1:1 DAR 4:3], 8081 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n" +
      entry("    ", "handler_name    ") +
      "  Stream #0:1[0x2]: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\n" +
      entry("    ", "handler_name    ");
  // FFmpeg 7: a stream's metadata at six spaces.
  const std::string after7 =
      "  Stream #0:0[0x1]: Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, "
      "640x480 [SAR 1:1 DAR 4:3], 8081 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n" +
      entry("      ", "handler_name    ");
  // A conversion lists its output too, with the metadata it copied.
  const std::string output =
      "Stream mapping:\n  Stream #0:0 -> #0:0 (mpeg4 (native) -> mpeg4 (native))\n"
      "Output #0, mp4, to '/out/" +
      kFakeReport + ".mp4':\n" + container("  ") + after51;
  return {
      {"FFmpeg 4.1 probe", before41 + duration + after41 + noOutput,
       Harmless(before41) + duration + Harmless(after41) + noOutput},
      {"FFmpeg 5.1 probe", before41 + duration + after51 + noOutput,
       Harmless(before41) + duration + Harmless(after51) + noOutput},
      {"FFmpeg 7 probe", before41 + duration + after7 + noOutput,
       Harmless(before41) + duration + Harmless(after7) + noOutput},
      {"FFmpeg 5.1 conversion",
       before41 + duration + after51 + output +
           "frame=   50 fps=0.0 q=2.0 size=    1024kB time=00:00:02.00 bitrate=4194.3kbits/s speed=3.9x    \r",
       Harmless(before41) + duration + Harmless(after51 + output) +
           "frame=   50 fps=0.0 q=2.0 size=    1024kB time=2.00 bitrate=4194.3kbits/s speed=3.9x    \r"},
  };
}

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

std::vector<Generation> AllGenerations() {
  std::vector<Generation> all = Generations();
  for (Generation& g : MetadataGenerations()) all.push_back(std::move(g));
  return all;
}

TEST(ProgressRewriter, RewritesEachGenerationsReports) {
  for (const Generation& g : Generations()) {
    EXPECT_EQ(RewriteInPieces(g.original, {}), g.rewritten) << g.name;
  }
}

// A movie's metadata and a file's name reach the program without a marker it
// reads, and nothing else changes: the Duration line, the stream lines, the
// reports are FFmpeg's own.
TEST(ProgressRewriter, LeavesNoMarkerOutsideFfmpegsOwnLines) {
  for (const Generation& g : MetadataGenerations()) {
    EXPECT_EQ(RewriteInPieces(g.original, {}), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, GivesTheSameTextWhereverAPipeSplitsIt) {
  for (const Generation& g : AllGenerations()) {
    for (size_t cut = 0; cut <= g.original.size(); ++cut) {
      ASSERT_EQ(RewriteInPieces(g.original, {cut}), g.rewritten) << g.name << ", cut at " << cut;
    }
    // Byte by byte: every read returns one byte.
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < g.original.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(RewriteInPieces(g.original, everyByte), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, KeepsBackOnlyAnUnfinishedTimeAndNeverMuch) {
  ProgressRewriter r;
  // Text before the report's time goes out at once; the time waits for its end.
  EXPECT_EQ(r.Feed("frame=  250 fps= 50 size=  1024kB time=00:00:4"), "frame=  250 fps= 50 size=  1024kB ");
  EXPECT_TRUE(r.Pending());
  EXPECT_EQ(r.Feed("1.60 bitrate= 201.6kbits/s\r"), "time=41.60 bitrate= 201.6kbits/s\r");
  EXPECT_FALSE(r.Pending());
  // A piece that ends on the first letters of the marker.
  EXPECT_EQ(r.Feed("frame=  1 x tim"), "frame=  1 x ");
  EXPECT_EQ(r.Feed("e=00:00:01.00 "), "time=1.00 ");
  // "ti" that turns out to be another word goes out unchanged.
  EXPECT_EQ(r.Feed("a ti"), "a ");
  EXPECT_EQ(r.Feed("tle"), "title");
  // A quiet stretch lets a kept-back token go as it stands.
  EXPECT_EQ(r.Feed(" time=00:0"), " ");
  EXPECT_EQ(r.Flush(), "time=00:0");
  EXPECT_FALSE(r.Pending());
  // A run of time characters longer than any time is not held.
  const std::string longRun = " time=" + std::string(ProgressRewriter::kMaxCarry, '0');
  EXPECT_EQ(r.Feed(longRun), longRun);
  // Outside a report nothing is kept back: a marker is made harmless when
  // its last character comes, wherever the reads cut it.
  EXPECT_EQ(r.Feed("\n    comment         : ti"), "\n    comment         : ti");
  EXPECT_FALSE(r.Pending());
  EXPECT_EQ(r.Feed("me=00:00:01.00 bitrate"), "me =00:00:01.00 bitrate");
  EXPECT_EQ(r.Feed("=1\n"), " =1\n");
}

TEST(ProgressRewriter, LeavesATimeTooLongToKeepBackAsItStandsWhereverItIsCut) {
  // Longer than the carry, and a valid clock up to the letters at its end: a
  // read that ended before them must not rewrite the start alone.
  const std::string longTime = "frame=  1 time=00:00:01.5" + std::string(ProgressRewriter::kMaxCarry, '0');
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

}  // namespace
}  // namespace front
