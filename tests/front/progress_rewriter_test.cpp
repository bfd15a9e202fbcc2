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
  // Hours and minutes are folded into whole seconds, as 1 * 3600 + 2 * 60 + 3 = 3723 for
  // 01:02:03.04. The sign has to survive when the whole part is zero, as in -0.02, and hours may
  // run past two digits.
  const std::pair<const char*, const char*> cases[] = {
      {"00:01:02.50", "62.50"}, {"00:00:41.60", "41.60"}, {"01:02:03.04", "3723.04"},    {"-00:00:00.02", "-0.02"},
      {"00:00:00.00", "0.00"},  {"00:00:10", "10"},       {"100:00:00.00", "360000.00"}, {"00:00:02.020", "2.020"},
  };
  for (const auto& [clock, seconds] : cases) {
    // A refusal becomes text that no case expects, so it fails with the clock named instead of
    // reading an empty optional.
    EXPECT_EQ(ClockToSeconds(clock).value_or("(none)"), seconds) << clock;
  }
  // Minutes and seconds stop at 59, a clock has three fields with none empty, and a point needs
  // digits after it. Thirteen digits of hours are too many.
  for (const char* bad : {"N/A", "", "41.60", "00:60:00.00", "00:00:60.00", "00:00:01.", "00::01.00", "0:0:0:0",
                          "00:00:01.2.3", "-", "1234567890123:00:00"}) {
    EXPECT_FALSE(ClockToSeconds(bad).has_value()) << bad;
  }
}

// ---------------------------------------------------------------- rewriting

// Console text as FFmpeg 5.1, 6.1 and 7.1 write it for a conversion: probe
// lines, reports ended by a carriage return, the last one by a line feed.
struct Generation {
  // Printed when a case fails. The last entry names a rule and not a release: its text must come
  // out as it went in.
  const char* name;
  std::string original;
  std::string rewritten;
};

std::vector<Generation> Generations() {
  // The clock after Duration: has no time= in front and must stay as it is. The accented letter is
  // two bytes, so some cuts fall inside a UTF-8 character.
  const std::string probe =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/clips/caf\xC3\xA9 clip.mov':\n"
      "  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s\n"
      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1280x720, "
      "1370 kb/s, 29.97 fps\n";
  // The two texts of a release differ only after time=, as 00:01:23.40 becomes 83.40. N/A and the
  // clock after elapsed= stay, and so do the padding and the character that ends a report. In the
  // last entry time= follows a letter or an underscore, so it does not count as the marker.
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

// Cuts are offsets from the start of the text, in rising order and no greater than its size. One
// rewriter sees all the pieces, so what it keeps back from one can be joined to the next.
std::string RewriteInPieces(const std::string& text, const std::vector<size_t>& cuts) {
  std::string out;
  ProgressRewriter rewriter;
  size_t from = 0;
  for (size_t cut : cuts) {
    // A cut at the current position feeds an empty piece, which must change nothing. A cut below
    // it would make the unsigned length wrap and feed the whole rest too early.
    out += rewriter.Feed(std::string_view(text).substr(from, cut - from));
    from = cut;
  }
  out += rewriter.Feed(std::string_view(text).substr(from));
  // Without the flush, text that ends inside a time would lose its tail.
  return out + rewriter.Flush();
}

TEST(ProgressRewriter, RewritesEachGenerationsReports) {
  for (const Generation& g : Generations()) {
    EXPECT_EQ(RewriteInPieces(g.original, {}), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, GivesTheSameTextWhereverAPipeSplitsIt) {
  for (const Generation& g : Generations()) {
    // Both ends count as cuts, so an empty first read and an empty last one are tried too.
    for (size_t cut = 0; cut <= g.original.size(); ++cut) {
      // ASSERT stops the test at the first bad cut, as one mistake could otherwise be reported for
      // many offsets.
      ASSERT_EQ(RewriteInPieces(g.original, {cut}), g.rewritten) << g.name << ", cut at " << cut;
    }
    // Byte by byte: every read returns one byte.
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < g.original.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(RewriteInPieces(g.original, everyByte), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, KeepsBackOnlyAnUnfinishedTimeAndNeverMuch) {
  // One rewriter runs through all the steps, and each starts from what the one before left, so
  // their order matters.
  ProgressRewriter r;
  // Text before the report goes out at once; the time waits for its end.
  EXPECT_EQ(r.Feed("frame=  250 fps= 50 size=  1024kB time=00:00:4"), "frame=  250 fps= 50 size=  1024kB ");
  EXPECT_TRUE(r.Pending());
  // The kept time=00:00:4 and the new 1.60 make 00:00:41.60, and the space after it shows that the
  // clock is complete.
  EXPECT_EQ(r.Feed("1.60 bitrate= 201.6kbits/s\r"), "time=41.60 bitrate= 201.6kbits/s\r");
  EXPECT_FALSE(r.Pending());
  // A piece that ends on the first letters of the marker.
  EXPECT_EQ(r.Feed("x tim"), "x ");
  EXPECT_EQ(r.Feed("e=00:00:01.00 "), "time=1.00 ");
  // "ti" that turns out to be another word goes out unchanged.
  EXPECT_EQ(r.Feed("a ti"), "a ");
  // The kept letters come out in front of the new ones, so nothing is lost or swapped.
  EXPECT_EQ(r.Feed("tle"), "title");
  // A quiet stretch lets a kept-back token go as it stands.
  EXPECT_EQ(r.Feed(" time=00:0"), " ");
  EXPECT_EQ(r.Flush(), "time=00:0");
  EXPECT_FALSE(r.Pending());
  // A run of time characters longer than any time is not held.
  const std::string longRun = " time=" + std::string(ProgressRewriter::kMaxCarry, '0');
  EXPECT_EQ(r.Feed(longRun), longRun);
}

TEST(ProgressRewriter, LeavesATimeTooLongToKeepBackAsItStandsWhereverItIsCut) {
  // Longer than the carry, and a valid clock up to the letters at its end: a
  // read that ended before them must not rewrite the start alone.
  const std::string longTime = "time=00:00:01.5" + std::string(ProgressRewriter::kMaxCarry, '0');
  // The first long time runs on into N/A and the second ends at a space, yet neither is rewritten,
  // even when one read holds it whole. Passing it through must end with that token: the short time
  // after it is still converted, as 1:2:3.4 becomes 3600 + 120 + 3.4 = 3723.4.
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
