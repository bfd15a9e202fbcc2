// The front's logic without processes: option mapping, progress rewriting on
// real FFmpeg text (split every way a pipe may split it), the Windows
// command-line rules and the FFmpeg search.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tool/console_relay.h"
#include "tool/ffmpeg_search.h"
#include "tool/front_options.h"
#include "tool/progress_rewriter.h"
#include "tool/windows_command_line.h"

namespace front {
namespace {

using Args = std::vector<std::string>;

// ---------------------------------------------------------------- options

TEST(TranscoderArguments, MapsOnlyWhatTodaysFfmpegLacks) {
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
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    Args expected = {"-hide_banner", "-nostdin"};
    expected.insert(expected.end(), c.mapped.begin(), c.mapped.end());
    EXPECT_EQ(TranscoderArguments(c.in), expected) << c.what;
  }
}

// ---------------------------------------------------------------- PSP sound

const Args kPsp = {"-i",  "s.mov", "-y",    "-f",  "psp", "-vcodec", "mpeg4", "-b", "800k",    "-acodec",
                   "aac", "-ar",   "44100", "-ab", "56k", "-ac",     "2",     "-s", "480x272", "o.psp.mp4"};

TEST(PspSource, OnlyAPspConversionAsksForTheSource) {
  const std::pair<Args, std::optional<std::string>> cases[] = {
      {kPsp, "s.mov"},
      {{"-i", "/m/a b.mov"}, std::nullopt},
      {{"-i", "s.mov", "-y", "-vtag", "XVID", "-f", "avi", "-vcodec", "mpeg4", "o.xvid.avi"}, std::nullopt},
      // Names that read like the words asked about are values, not options.
      {{"-i", "-f", "-y", "-target", "pal-vcd", "psp"}, std::nullopt},
      {{"-i", "psp", "-y", "-vcodec", "-f", "o"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [args, source] : cases) {
    EXPECT_EQ(PspSource(args), source) << ::testing::PrintToString(args);
  }
}

TEST(WithSilentTrack, AddsSilenceAsSecondInputAndMapsItAfterTheVideo) {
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
  EXPECT_EQ(WithSilentTrack({"-y", "o.mp4"}), (Args{"-y", "o.mp4"}));
}

// Stream listings as FFmpeg 4.1 and 6.0 print them for a movie with and
// without sound, and for a file that is no movie.
TEST(StreamListing, TellsAMovieWithoutSound) {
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
  const std::string video60 =
      "  Stream #0:0[0x1](und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), "
      "320x240, 60 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n";
  const std::string audio41 =
      "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 2 kb/s (default)\n";
  const std::string audio60 = "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono\n";
  const std::string noOutput = "At least one output file must be specified\n";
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
    whole.End();
    StreamListing bytes;
    for (char c : text) bytes.Feed(std::string_view(&c, 1));
    bytes.End();
    EXPECT_EQ(whole.VideoWithoutSound(), withoutSound) << text;
    EXPECT_EQ(bytes.VideoWithoutSound(), withoutSound) << text;
  }
}

// ---------------------------------------------------------------- clock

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
      {"machine-readable progress and words ending in time= stay",
       "out_time=00:00:01.000000\nruntime=00:00:01.00 uptime=1:02:03\n",
       "out_time=00:00:01.000000\nruntime=00:00:01.00 uptime=1:02:03\n"},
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

TEST(ProgressRewriter, RewritesEachGenerationsReports) {
  for (const Generation& g : Generations()) {
    EXPECT_EQ(RewriteInPieces(g.original, {}), g.rewritten) << g.name;
  }
}

TEST(ProgressRewriter, GivesTheSameTextWhereverAPipeSplitsIt) {
  for (const Generation& g : Generations()) {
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
  // Text before the report goes out at once; the time waits for its end.
  EXPECT_EQ(r.Feed("frame=  250 fps= 50 size=  1024kB time=00:00:4"), "frame=  250 fps= 50 size=  1024kB ");
  EXPECT_TRUE(r.Pending());
  EXPECT_EQ(r.Feed("1.60 bitrate= 201.6kbits/s\r"), "time=41.60 bitrate= 201.6kbits/s\r");
  EXPECT_FALSE(r.Pending());
  // A piece that ends on the first letters of the marker.
  EXPECT_EQ(r.Feed("x tim"), "x ");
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
}

TEST(ProgressRewriter, LeavesATimeTooLongToKeepBackAsItStandsWhereverItIsCut) {
  // Longer than the carry, and a valid clock up to the letters at its end: a
  // read that ended before them must not rewrite the start alone.
  const std::string longTime = "time=00:00:01.5" + std::string(ProgressRewriter::kMaxCarry, '0');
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
  ConsoleRelay relay([&](std::string_view t) { writes.emplace_back(t); });
  relay.Text("  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n");
  ASSERT_EQ(writes.size(), 1u);  // probe text goes out in the same call
  relay.Text("frame= 1 time=00:00:0");
  relay.Idle();
  relay.Text("1.00 bitrate=1\r");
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
  std::vector<std::string> asked;
  std::set<std::string> programs;
  auto isProgram = [&](const std::string& p) {
    asked.push_back(p);
    return programs.count(p) > 0;
  };
  programs = {"/opt/fw/ffmpeg", "/usr/bin/ffmpeg"};
  EXPECT_EQ(FindTranscoder("/opt/fw/", "/usr/local/bin:/usr/bin", kPosixSearch, isProgram), "/opt/fw/ffmpeg");
  programs = {"/usr/bin/ffmpeg", "/bin/ffmpeg"};
  asked.clear();
  EXPECT_EQ(FindTranscoder("/opt/fw/", "/usr/local/bin::/usr/bin/:/bin", kPosixSearch, isProgram), "/usr/bin/ffmpeg");
  // The empty entry (the current folder) is not looked in.
  EXPECT_EQ(asked, (Args{"/opt/fw/ffmpeg", "/usr/local/bin/ffmpeg", "/usr/bin/ffmpeg"}));
  programs = {"C:\\Tools\\ffmpeg.exe"};
  EXPECT_EQ(FindTranscoder("C:\\App\\", "C:\\Windows;\"C:\\Tools\";", kWindowsSearch, isProgram),
            "C:\\Tools\\ffmpeg.exe");
  programs.clear();
  EXPECT_FALSE(FindTranscoder("", "", kPosixSearch, isProgram).has_value());
}

}  // namespace
}  // namespace front
