/*
 * Checks the two command lines of a job, then the start that hands them to the launcher.
 * BuildCommandLine yields a text and an argument vector for the same call: the text carries the
 * quotes, the vector the bare names. StartTranscoder takes source, output and phase from the form,
 * so the later tests set these through Job() before a start and then look at the fake launcher and
 * window.
 */
#include "job_fixture.h"

namespace {

const Text kTool = u"C:\\App\\Flickwright.dll";
const Text kSource = u"D:\\My Clips\\clip.mov";
const Text kOutput = u"D:\\Out\\clip.mp4";

}  // namespace

TEST(CommandLine, ProbeLineIsToolAndSourceOnly) {
  // -1 and 8 lie outside the formats a conversion takes, so the loop shows that a probe looks at
  // neither format, output name nor bitrate.
  for (int format : {-1, 0, 5, 8}) {
    const transcoder::TCommandLine c = BuildCommandLine(kTool, kSource, kOutput, jpProbe, format, u"1500");
    EXPECT_EQ(c.text, u"\"C:\\App\\Flickwright.dll\" -i \"D:\\My Clips\\clip.mov\"");
    EXPECT_EQ(c.args, (std::vector<Text>{kTool, u"-i", kSource}));
  }
}

TEST(CommandLine, ConversionLinesByteForByte) {
  // Indexed by format number, 0 to 7. The entries keep a blank at both ends because the quoted
  // file names are joined on without one. With no source bitrate, the lines that name a video rate
  // use 800k.
  const char16_t* expected[] = {
      u" -y -vcodec mpeg4 -b 800k  -acodec libfaac -ab 128000 -ar 48000 -ac 2 ",
      u" -y -vtag DIVX -f avi -vcodec mpeg4 -b 800k  -acodec libmp3lame -ab 128000 -ar 48000 -ac 2 ",
      u" -y -target ntsc-dvd ",
      u" -y -target pal-dvd ",
      u" -y -target ntsc-vcd ",
      u" -y -target pal-vcd ",
      u" -y -vtag XVID -f avi -vcodec mpeg4 -b 800k  -acodec libmp3lame -ab 128000 -ar 48000 -ac 2 ",
      u" -y -f psp -vcodec mpeg4 -b 800k  -acodec libfaac -ar 44100 -ab 56k -ac 2 -s 480x272 ",
  };
  for (int format = 0; format < 8; ++format) {
    SCOPED_TRACE(format);
    const transcoder::TCommandLine c = BuildCommandLine(kTool, kSource, kOutput, jpConvert, format, u"");
    EXPECT_EQ(c.text, u"\"C:\\App\\Flickwright.dll\" -i \"D:\\My Clips\\clip.mov\"" + Text(expected[format]) +
                          u"\"D:\\Out\\clip.mp4\"");
    EXPECT_EQ(c.text.back(), u'"');
  }
}

TEST(CommandLine, ArgumentVectorKeepsEveryFileNameWhole) {
  // Quotes, blanks and shell signs in a name must reach the vector unchanged, as one argument.
  // Cutting the finished text apart again could break this name at its own quotes.
  const Text odd = u"/tmp/it's \"odd\" $(x) & ;.mov";
  const transcoder::TCommandLine c =
      BuildCommandLine(u"/opt/fw/Flickwright.dll", odd, u"/out/a b.psp.mp4", jpConvert, 7, u"3204");
  // The 801k comes from the source's 3204: a quarter of it is 801, just above the floor of 800.
  EXPECT_EQ(c.args, (std::vector<Text>{u"/opt/fw/Flickwright.dll",
                                       u"-i",
                                       odd,
                                       u"-y",
                                       u"-f",
                                       u"psp",
                                       u"-vcodec",
                                       u"mpeg4",
                                       u"-b",
                                       u"801k",
                                       u"-acodec",
                                       u"libfaac",
                                       u"-ar",
                                       u"44100",
                                       u"-ab",
                                       u"56k",
                                       u"-ac",
                                       u"2",
                                       u"-s",
                                       u"480x272",
                                       u"/out/a b.psp.mp4"}));
  const transcoder::TCommandLine dvd = BuildCommandLine(kTool, kSource, kOutput, jpConvert, 2, u"");
  EXPECT_EQ(dvd.args, (std::vector<Text>{kTool, u"-i", kSource, u"-y", u"-target", u"ntsc-dvd", kOutput}));
}

TEST(CommandLine, NoLineForOtherPhasesOrFormats) {
  // An empty line means there is nothing to run. An idle job, a phase value of 3 and the formats
  // on either side of 0 to 7 give that instead of a line without options.
  EXPECT_TRUE(BuildCommandLine(kTool, kSource, kOutput, jpIdle, 0, u"").Empty());
  EXPECT_TRUE(BuildCommandLine(kTool, kSource, kOutput, static_cast<TJobPhase>(3), 0, u"").Empty());
  EXPECT_TRUE(BuildCommandLine(kTool, kSource, kOutput, jpConvert, -1, u"").Empty());
  EXPECT_TRUE(BuildCommandLine(kTool, kSource, kOutput, jpConvert, 8, u"").Empty());
}

TEST(VideoBitrate, QuarterOfTheSourceAndAtLeast800) {
  // The division drops the remainder: 3203 / 4 is 800.75 and gives 800, while 3204 gives 801. Text
  // that is no number and a negative rate end at 800. A plus sign and $ for hex are read, so $1F40
  // is 8000 and gives 2000. The largest int32_t must pass without overflow.
  const struct {
    const char16_t* bitrate;
    int32_t video;
  } cases[] = {{u"", 800},     {u"3203", 800},   {u"3204", 801},   {u"6000", 1500},
               {u"abc", 800},  {u"+8000", 2000}, {u"$1F40", 2000}, {u"2147483647", 536870911},
               {u"-9000", 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.bitrate));
    EXPECT_EQ(VideoBitrate(c.bitrate), c.video);
  }
  EXPECT_NE(BuildCommandLine(kTool, kSource, kOutput, jpConvert, 0, u"6000").text.find(u"-b 1500k  -acodec"),
            Text::npos);
}

class StartConditions : public JobTest {};

TEST_F(StartConditions, NothingHappensWhenOneFails) {
  files.AddFile(kSource);
  // One condition fails per row: no source name, a source that is not among the fake files, no
  // output name.
  const struct { Text source, output; } cases[] = {{u"", kOutput}, {u"D:\\gone.mov", kOutput}, {kSource, u""}};
  for (const auto& c : cases) {
    Job().FSourceFile() = c.source;
    Job().FOutputFile() = c.output;
    Job().FPhase() = jpProbe;
    // A start that reached the busy switch would set the bar to 0, so 40 survives only if the
    // start returned before it.
    w.ProgressBar.position = 40;
    Job().StartTranscoder();
    EXPECT_EQ(w.ProgressBar.position, 40);  // not even the progress reset
    EXPECT_TRUE(launcher.commands.empty());
    EXPECT_TRUE(w.ConvertButton.enabled);
    EXPECT_FALSE(w.Timer.enabled);
    EXPECT_TRUE(w.Application.messages.empty());
  }
  // A folder of the source's name is no source file.
  files.AddDir(u"D:\\folder.mov");
  Job().FSourceFile() = u"D:\\folder.mov";
  Job().FOutputFile() = kOutput;
  Job().StartTranscoder();
  EXPECT_TRUE(launcher.commands.empty());
}

TEST_F(StartConditions, ProbeStartSwitchesToBusyThenRunsTheTool) {
  files.AddFile(kSource);
  Job().FSourceFile() = kSource;
  Job().FOutputFile() = kOutput;
  Job().FPhase() = jpProbe;
  bool busyAtLaunch = false;
  // Samples the button at the moment of launch; once StartTranscoder has returned, the order of
  // busy switch and launch can no longer be seen.
  launcher.onStart = [&](const transcoder::TCommandLine&) { busyAtLaunch = !w.ConvertButton.enabled; };
  Job().StartTranscoder();
  EXPECT_TRUE(busyAtLaunch);
  ASSERT_EQ(launcher.commands.size(), 1u);
  EXPECT_EQ(launcher.commands[0].text, u"\"C:\\App\\Flickwright.dll\" -i \"D:\\My Clips\\clip.mov\"");
  EXPECT_TRUE(w.Timer.enabled);
  EXPECT_TRUE(Job().TranscoderRunning());
  EXPECT_FALSE(Job().TranscoderEnded());
}

TEST_F(StartConditions, ARunningToolIsEndedBeforeTheNextPass) {
  files.AddFile(kSource);
  Job().FSourceFile() = kSource;
  Job().FOutputFile() = kOutput;
  Job().FPhase() = jpProbe;
  Job().StartTranscoder();
  // Taken before the second start, because launcher.last names the new process after it.
  fake::Process* first = launcher.last;
  bool firstEndedAtLaunch = false;
  // The old tool must have been ended exactly once by the time the next is launched, or two would
  // run side by side.
  launcher.onStart = [&](const transcoder::TCommandLine&) { firstEndedAtLaunch = first->ends == 1 && !first->running; };
  Job().FPhase() = jpConvert;
  Job().StartTranscoder();
  EXPECT_TRUE(firstEndedAtLaunch);
  EXPECT_EQ(launcher.commands.size(), 2u);
}

TEST_F(StartConditions, ALaunchFailureReturnsToIdleWithItsMessage) {
  files.AddFile(kSource);
  Job().FSourceFile() = kSource;
  Job().FOutputFile() = kOutput;
  Job().FPhase() = jpProbe;
  launcher.failNext = true;
  Job().StartTranscoder();
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_EQ(w.Application.cursor, tk::crDefault);
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Can't start to codec video.");
  EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
  EXPECT_EQ(w.Application.messages[0].icon, tk::TMsgIcon::Error);
  // With nothing running the timer stays off and no process is held. Phase and output name stay as
  // the failed start found them.
  EXPECT_FALSE(w.Timer.enabled);
  EXPECT_FALSE(Job().HoldsProcess());
  EXPECT_EQ(Job().FPhase(), jpProbe);
  EXPECT_EQ(Job().FOutputFile(), kOutput);
}
