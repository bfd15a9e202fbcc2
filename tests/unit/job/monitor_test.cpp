/*
 * Plays the timer by hand through whole jobs, with a fake process in place of the tool. StartJob
 * clicks the button and returns the probe; FinishProbe feeds it text, ends it and runs one quiet
 * tick, on which the form goes to jpConvert and launches the second pass. A tick sees only what
 * was queued or changed before it, so the tests set reads, running and exitCode first and then
 * call Tick. They check what the form learned, where the bar stands, which messages appear and how
 * the job gets back to idle.
 */
#include <stdexcept>

#include "job_fixture.h"

namespace {

const Text kOut = u"D:\\Out\\clip.mp4";
// Gives a duration of 83 seconds, the fraction dropped, and a source bitrate of 1500. A quarter of
// that is 375, so the conversion still uses 800k.
const Text kProbeText = u"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s\r\n";

class Monitor : public JobTest {
 protected:
  // Starts a job and hands back its probe pass.
  fake::Process& StartJob() {
    // The files and the folder answer must be in place before the click, or it stops with a
    // message and launches nothing.
    ReadyToConvert();
    form->ConvertButtonClick();
    EXPECT_NE(launcher.last, nullptr);
    return *launcher.last;
  }

  void Tick() {
    // Goes through the toolkit's handler wrapper, so an exception in a tick becomes a message
    // instead of ending the test.
    tk::RunHandler(w.Application, [this] { form->TimerTimer(); });
  }

  // Runs the probe to its end with the given reads, then the switch tick.
  fake::Process& FinishProbe(fake::Process& probe, std::initializer_list<Text> reads) {
    // Each text gets its own tick, so the form receives the pieces as separate reads.
    for (const Text& r : reads) {
      probe.reads.push_back(r);
      Tick();
    }
    probe.running = false;
    probe.exitCode = 1;  // a probe without output ends with an error; it means nothing
    Tick();
    EXPECT_EQ(Job().FPhase(), jpConvert);
    // The conversion if one was launched. When the start is refused, last is still the probe, so
    // tests of that path ignore the result.
    return *launcher.last;
  }

  // The closing \r without \n is how ffmpeg rewrites its status line in place.
  static Text Report(const char16_t* time) {
    return Text(u"frame=  9 fps=0.0 q=2.0 size= 1kB time=") + time + u" bitrate= 9.9kbits/s\r";
  }
};

}  // namespace

TEST_F(Monitor, ProbeTeachesDurationAndBitrateThenConversionStarts) {
  fake::Process& probe = StartJob();
  // Starting the tool reads nothing; the first read comes with the first tick and asks for
  // FReadChunkSize bytes.
  EXPECT_EQ(probe.lastChunkSize, 0u);
  probe.reads.push_back(u"Input #0, mov,mp4, from 'clip.mov':\r\n" + kProbeText);
  Tick();
  EXPECT_EQ(probe.lastChunkSize, 4096u);
  EXPECT_EQ(Job().FDuration(), 83u);
  EXPECT_EQ(Job().FBitrate(), u"1500");
  // The list holds one entry per read, not per line: this read had two lines.
  EXPECT_EQ(Job().FOutputLines().Count(), 1);

  probe.reads.push_back(u"more text after the duration\r\n");
  Tick();
  EXPECT_EQ(Job().FOutputLines().Count(), 1);  // read and dropped

  probe.running = false;
  probe.reads.push_back(u"last words\r\n");
  Tick();  // text still waiting: the pass goes on
  EXPECT_EQ(Job().FPhase(), jpProbe);
  EXPECT_EQ(launcher.commands.size(), 1u);

  // Notes how often the probe had been ended when the second launch happens, so that release
  // before launch is proved and not just release.
  int probeEndsAtSwitch = -1;
  launcher.onStart = [&](const transcoder::TCommandLine&) { probeEndsAtSwitch = probe.ends; };
  Tick();  // the first quiet tick after the end; the probe's pass is released
  EXPECT_EQ(Job().FPhase(), jpConvert);
  EXPECT_EQ(probeEndsAtSwitch, 1);
  ASSERT_EQ(launcher.commands.size(), 2u);
  EXPECT_EQ(launcher.commands[1].text,
            u"\"C:\\App\\Flickwright.dll\" -i \"D:\\Clips\\clip.mov\" -y -vcodec mpeg4 -b 800k  -acodec libfaac -ab "
            u"128000 -ar 48000 -ac 2 \"D:\\Out\\clip.mp4\"");
  EXPECT_TRUE(w.Timer.enabled);
  EXPECT_FALSE(w.ConvertButton.enabled);
}

// A quiet read says nothing about text written after it. The form must not close the pass on the
// tick in which the tool ended behind its read, or duration and bitrate would be lost.
TEST_F(Monitor, LastWordsWrittenJustBeforeTheToolEndsAreNotLost) {
  fake::Process& probe = StartJob();
  // The tool writes its whole report and exits right after a quiet read.
  probe.afterRead = [&probe] {
    probe.afterRead = nullptr;
    probe.reads.push_back(kProbeText);
    probe.running = false;
  };
  Tick();
  // The end came after this tick's read, so the pass goes on. The second tick takes the text and
  // the third, a quiet one, switches.
  EXPECT_EQ(Job().FPhase(), jpProbe);
  Tick();
  EXPECT_EQ(Job().FDuration(), 83u);
  EXPECT_EQ(Job().FBitrate(), u"1500");
  Tick();
  EXPECT_EQ(Job().FPhase(), jpConvert);
  EXPECT_NE(launcher.commands.back().text.find(u"-b 800k"), Text::npos);
}

TEST_F(Monitor, ProbeReadsSplitAcrossTicks) {
  {
    SCOPED_TRACE("split just before the comma: learned on the second read");
    fake::Process& probe = StartJob();
    probe.reads = {u"  Duration: 00:01:23.45", u", start: 0.000000, bitrate: 6000 kb/s\r\n"};
    Tick();
    // The time counts only once the comma behind it has arrived; until then more digits could
    // follow.
    EXPECT_EQ(Job().FDuration(), 0u);
    Tick();
    EXPECT_EQ(Job().FDuration(), 83u);
    EXPECT_EQ(Job().FBitrate(), u"6000");
    // A line break is put after each read. It falls between time and comma here and does no harm,
    // but in the block below it lands inside the word Duration, which is then not found.
    EXPECT_EQ(Job().FOutputLines().GetText(),
              u"  Duration: 00:01:23.45\r\n, start: 0.000000, bitrate: 6000 kb/s\r\n\r\n");
    // No further reads are needed, so this just ends the probe. The 6000 learned above gives
    // 1500k.
    fake::Process& conversion = FinishProbe(probe, {});
    EXPECT_NE(launcher.commands.back().text.find(u"-b 1500k"), Text::npos);
    (void)conversion;
  }
  Recreate();
  launcher.commands.clear();
  {
    SCOPED_TRACE("the marker itself split: never learned, no progress");
    fake::Process& probe = StartJob();
    fake::Process& conversion = FinishProbe(probe, {u"  Dura", u"tion: 00:01:23.45, start: 0, bitrate: 1500 kb/s"});
    EXPECT_EQ(Job().FDuration(), 0u);
    EXPECT_EQ(Job().FBitrate(), u"1500");  // still learned on a later probe tick
    EXPECT_EQ(Job().FOutputLines().Count(), 2);
    conversion.reads.push_back(Report(u"41.60"));
    Tick();
    // Without a duration there is nothing to measure the 41.60 seconds against, so the bar stays
    // at its start.
    EXPECT_EQ(w.ProgressBar.position, 0);
  }
}

TEST_F(Monitor, DurationBeforeBitrateLeavesTheDefaultBitrate) {
  fake::Process& probe = StartJob();
  // Text is dropped once the duration is known, so a bitrate that comes in a later read is not
  // learned.
  FinishProbe(probe, {u"  Duration: 00:01:23.45, start: 0.0\r\n", u"bitrate: 6000 kb/s\r\n"});
  EXPECT_EQ(Job().FBitrate(), u"");
  EXPECT_NE(launcher.commands.back().text.find(u"-b 800k"), Text::npos);
}

TEST_F(Monitor, ProgressMovesClampsAndTakesTheFirstReport) {
  // The steps share one conversion and build on each other: the 51 in the second and third rows is
  // what the first row left. With 83 seconds, 41.60 counts as 42 and gives 50.6, shown as 51; 20
  // gives 24. The bar may go back, as the fourth row does.
  fake::Process& conversion = FinishProbe(StartJob(), {kProbeText});
  const struct {
    Text read;
    int position;
  } steps[] = {
      {Report(u"41.60"), 51},
      {Report(u"0.40"), 51},         // none: the bar stays
      {Report(u"00:00:50.00"), 51},  // unreadable: the bar stays
      {Report(u"20.00") + Report(u"80.00"), 24},
      {Report(u"90.00"), 100},  // beyond the duration: the maximum
  };
  for (const auto& s : steps) {
    conversion.reads.push_back(s.read);
    Tick();
    EXPECT_EQ(w.ProgressBar.position, s.position);
  }
}

TEST_F(Monitor, SuccessShowsTheFullBarThenReturnsToIdle) {
  fake::Process& conversion = FinishProbe(StartJob(), {kProbeText});
  conversion.reads.push_back(Report(u"41.60"));
  Tick();
  files.AddFile(kOut, size_t{2048});
  conversion.running = false;
  int barDuringMessage = -1;
  bool timerDuringMessage = true;
  // Bar and timer must be sampled while the message is up, because the return to idle sets the bar
  // to 0 afterwards. The timer has to be off by then, since a window showing a message can still
  // get timer events and would handle the same end twice.
  w.Application.onMessage = [&](const headless::Message&) {
    barDuringMessage = w.ProgressBar.position;
    timerDuringMessage = w.Timer.enabled;
  };
  Tick();
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"D:\\Out\\clip.mp4\".");
  EXPECT_EQ(w.Application.messages[0].caption, u"INFORMATION");
  EXPECT_EQ(w.Application.messages[0].icon, tk::TMsgIcon::Information);
  EXPECT_EQ(barDuringMessage, 100);
  EXPECT_FALSE(timerDuringMessage);
  EXPECT_EQ(w.ProgressBar.position, 0);
  // The name is cleared when the job is over, but the phase is not. The next click sets the phase
  // again.
  EXPECT_EQ(Job().FOutputFile(), u"");
  EXPECT_EQ(Job().FPhase(), jpConvert);
  EXPECT_TRUE(Job().TranscoderEnded());  // the ended run is still held
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_EQ(w.ProgressGroupBox.caption, u"Convert");
  EXPECT_EQ(w.Application.cursor, tk::crDefault);
  EXPECT_FALSE(w.Timer.enabled);
  EXPECT_EQ(files.files.count(kOut), 1u);
  Tick();  // no job: nothing more happens
  EXPECT_EQ(w.Application.messages.size(), 1u);
}

// Two things decide: whether a file is there and whether the exit code is 0. A file measured as
// empty is deleted first and so counts as missing. An error exit means failure, but a file with
// content is left for the user.
TEST_F(Monitor, EndOfConversionJudgesTheOutputFile) {
  const struct {
    const char* name;
    int exitCode;
    std::optional<size_t> size;  // nothing: no file
    // False makes the size query fail. The file may then hold data, so it is not deleted and
    // counts as present.
    bool measurable;
    bool success;
    bool kept;
  } cases[] = {
      {"no file", 0, std::nullopt, true, false, false},
      {"empty file deleted", 0, 0, true, false, false},
      {"empty file deleted after an error exit", 1, 0, true, false, false},
      {"error exit with a file: failure, file kept", 1, 4096, true, false, true},
      {"killed with a file: failure, file kept", 137, 10, true, false, true},
      {"size cannot be taken: not deleted", 0, 0, false, true, true},
      {"size cannot be taken, error exit: kept", 2, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    // Assigned in place, because the form made by Recreate already works with this object.
    files = fake::Files();
    launcher.commands.clear();
    w.Application.messages.clear();
    // The last case's handler points at a local variable that no longer exists, so it must go
    // before a message can appear.
    w.Application.onMessage = nullptr;
    fake::Process& conversion = FinishProbe(StartJob(), {kProbeText});
    conversion.reads.push_back(Report(u"20.00"));
    Tick();
    // 24, from 20 of 83 seconds. The failure cases compare the bar during the message with it.
    const int before = w.ProgressBar.position;
    if (c.size) files.AddFile(kOut, *c.size);
    if (!c.measurable) files.unmeasurable.insert(kOut);
    conversion.running = false;
    conversion.exitCode = c.exitCode;
    int barDuringMessage = -1;
    w.Application.onMessage = [&](const headless::Message&) { barDuringMessage = w.ProgressBar.position; };
    Tick();
    ASSERT_EQ(w.Application.messages.size(), 1u);
    if (c.success) {
      EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"D:\\Out\\clip.mp4\".");
    } else {
      EXPECT_EQ(w.Application.messages[0].text, u"Can't codec \"D:\\Clips\\clip.mov\".");
      EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
      EXPECT_EQ(barDuringMessage, before);  // the bar keeps its last position
    }
    EXPECT_EQ(files.files.count(kOut), c.kept ? 1u : 0u);
    EXPECT_TRUE(w.ConvertButton.enabled);
    EXPECT_EQ(w.ProgressBar.position, 0);
    EXPECT_FALSE(w.Timer.enabled);
  }
}

TEST_F(Monitor, AnUndeletableEmptyFileCountsAsPresent) {
  fake::Process& conversion = FinishProbe(StartJob(), {kProbeText});
  files.AddFile(kOut, size_t{0});
  files.undeletable.insert(kOut);
  conversion.running = false;
  Tick();
  // Deletion was tried once and failed. The file is still there and the exit code is 0, so the job
  // reports success.
  EXPECT_EQ(files.deleted, std::vector<Text>{kOut});
  EXPECT_EQ(w.Application.messages.at(0).text, u"Success saving as \"D:\\Out\\clip.mp4\".");
}

TEST_F(Monitor, ConversionLaunchFailureThenASilentEnd) {
  fake::Process& probe = StartJob();
  // Set after the probe is running, so that it hits the launch of the conversion.
  launcher.failNext = true;
  FinishProbe(probe, {kProbeText});
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Can't start to codec video.");
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_TRUE(w.Timer.enabled);  // left as it was
  // The idle window tells the tick that this job has already been reported. It stops the timer and
  // does not judge the output, which would bring a second message.
  Tick();                        // the probe's ended process, phase 2, idle window
  EXPECT_FALSE(w.Timer.enabled);
  EXPECT_EQ(w.Application.messages.size(), 1u);
  // Only an end that was judged clears the name; a failed launch leaves it.
  EXPECT_EQ(Job().FOutputFile(), kOut);
}

TEST_F(Monitor, SourceRemovedDuringTheProbeEndsInFailure) {
  fake::Process& probe = StartJob();
  files.files.erase(u"D:\\Clips\\clip.mov");
  FinishProbe(probe, {kProbeText});
  // StartTranscoder returns silently when the source is gone. The window stays busy in the
  // conversion phase with the ended probe still held.
  EXPECT_EQ(launcher.commands.size(), 1u);  // no conversion started
  EXPECT_TRUE(w.Application.messages.empty());
  // That state looks like a finished conversion. No output file exists, so this tick reports the
  // failure and frees the window.
  Tick();
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Can't codec \"D:\\Clips\\clip.mov\".");
  EXPECT_TRUE(w.ConvertButton.enabled);
}

TEST_F(Monitor, TicksThatDoNothing) {
  Job().FPhase() = jpIdle;
  w.Timer.enabled = true;
  Tick();
  // In the idle phase a tick returns before it lets the application handle its messages.
  EXPECT_EQ(w.Application.processMessagesCalls, 0);

  fake::Process& probe = StartJob();
  probe.reads.push_back(kProbeText);
  // A tick dispatched inside ProcessMessages of another tick is dropped.
  int nested = 0;
  // Calls the handler from inside itself, as a slow tick could when it handles waiting timer
  // events. FInTick makes the inner call return, so the text is read once.
  w.Application.onProcessMessages = [&] {
    ++nested;
    form->TimerTimer();
  };
  Tick();
  EXPECT_GT(nested, 0);
  EXPECT_EQ(probe.readCalls, 1);
  EXPECT_EQ(Job().FDuration(), 83u);
  EXPECT_FALSE(Job().FInTick());
}

TEST_F(Monitor, AnErrorInsideATickIsShownAndTheTickFlagCleared) {
  fake::Process& probe = StartJob();
  probe.reads.push_back(kProbeText);
  // Breaks the tick from a call in its middle, after FInTick has been set.
  w.Application.onProcessMessages = [] { throw std::runtime_error("something broke"); };
  Tick();
  w.Application.onProcessMessages = nullptr;
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"something broke");
  EXPECT_EQ(w.Application.messages[0].caption, u"Flickwright");
  // A flag left set would make later ticks return at once, and the job would hang with the window
  // busy.
  EXPECT_FALSE(Job().FInTick());
  EXPECT_TRUE(w.Timer.enabled);
  Tick();  // the next tick does the work
  EXPECT_EQ(Job().FDuration(), 83u);
}

TEST_F(Monitor, TextOnAnIdleWindowMakesItBusy) {
  fake::Process& probe = StartJob();
  // Forces the window to idle while the tool still runs and the timer is on.
  Job().EnableControls(true);
  probe.reads.push_back(kProbeText);
  Tick();
  EXPECT_FALSE(w.ConvertButton.enabled);
  EXPECT_EQ(w.Application.cursor, tk::crHourGlass);
  EXPECT_EQ(Job().FDuration(), 83u);
}

TEST_F(Monitor, BusyWithoutAnOutputNameReturnsToIdleSilently) {
  fake::Process& conversion = FinishProbe(StartJob(), {kProbeText});
  // With no name there is no file to judge and none to mention in a message, so the end only
  // restores the window.
  Job().FOutputFile().clear();
  conversion.running = false;
  Tick();
  EXPECT_TRUE(w.Application.messages.empty());
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_FALSE(w.Timer.enabled);
}

TEST_F(Monitor, AFailedStateQueryCountsAsEnded) {
  fake::Process& probe = StartJob();
  // The fake keeps running, but its state cannot be asked. Counting that as ended lets the job
  // move on instead of waiting without end.
  probe.queryFails = true;
  Tick();
  EXPECT_EQ(Job().FPhase(), jpConvert);
}

TEST_F(Monitor, DestroyingTheWindowEndsARunningTool) {
  fake::Process& probe = StartJob();
  // A running tool would outlive the window and go on writing, so closing ends it, once.
  form->FormDestroy();
  EXPECT_EQ(probe.ends, 1);
  EXPECT_FALSE(probe.running);

  Recreate();
  // The second half needs a pass that finished by itself but that no tick has seen yet, so running
  // is cleared without a Tick.
  fake::Process& ended = FinishProbe(StartJob(), {kProbeText});
  ended.running = false;
  ended.exitCode = 0;
  form->FormDestroy();
  EXPECT_EQ(ended.ends, 0);  // already over: left alone
}
