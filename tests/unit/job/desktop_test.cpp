// What the desktop outside the window is told over whole jobs: the busy
// switch once each way on every path a job takes, the bar's progress as the
// bar shows it, and the job's end before its message.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "job_fixture.h"

namespace {

using Calls = std::vector<std::string>;

const Text kOut = u"D:\\Out\\clip.mp4";
const Text kProbeText = u"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s\r\n";

Text Report(const std::u16string& time) {
  return u"frame=  9 fps=0.0 q=2.0 size= 1kB time=" + time + u" bitrate= 9.9kbits/s\r";
}

class DesktopTold : public JobTest {
 protected:
  DesktopTold() { ListenToMessages(); }

  void ListenToMessages() {
    w.Application.onMessage = [this](const headless::Message&) { w.Desktop.Note("message"); };
  }

  void Tick() {
    tk::RunHandler(w.Application, [this] { form->TimerTimer(); });
  }

  fake::Process& StartJob() {
    ReadyToConvert();
    form->ConvertButtonClick();
    EXPECT_NE(launcher.last, nullptr);
    return *launcher.last;
  }

  // The probe learns the duration and ends; the conversion starts.
  fake::Process& Convert() {
    fake::Process& probe = StartJob();
    probe.reads.push_back(kProbeText);
    Tick();
    probe.running = false;
    Tick();
    EXPECT_EQ(Job().FPhase(), jpConvert);
    return *launcher.last;
  }

  int Count(const std::string& entry) const {
    int n = 0;
    for (const std::string& c : w.Desktop.calls) n += c == entry;
    return n;
  }
};

TEST_F(DesktopTold, ASuccessfulJob) {
  fake::Process& conversion = Convert();
  for (const char16_t* time : {u"20.00", u"20.00", u"41.60"}) {
    conversion.reads.push_back(Report(time));
    Tick();
  }
  files.AddFile(kOut, size_t{2048});
  conversion.running = false;
  Tick();
  // The bar's own values, a report that leaves it where it was included; the
  // full bar and the end before the message, idle only after i
  EXPECT_EQ(w.Desktop.calls, (Calls{"busy", "progress 24/100", "progress 24/100", "progress 51/100", "progress 100/100",
                                    "ended ok", "message", "idle"}));
}

TEST_F(DesktopTold, AJobThatFails) {
  const struct {
    const char* name;
    int exitCode;
    bool outputWritten;
  } cases[] = {
      {"no output", 0, false},
      {"error exit with an output", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    w.Desktop.calls.clear();
    fake::Process& conversion = Convert();
    conversion.reads.push_back(Report(u"20.00"));
    Tick();
    if (c.outputWritten) files.AddFile(kOut, size_t{10});
    conversion.running = false;
    conversion.exitCode = c.exitCode;
    Tick();
    // The failure is shown outside while its message is on screen.
    EXPECT_EQ(w.Desktop.calls, (Calls{"busy", "progress 24/100", "ended failed", "message", "idle"}));
  }
}

TEST_F(DesktopTold, APassThatCannotStartReleasesTheHold) {
  const struct {
    const char* name;
    bool probeStarts;
  } cases[] = {
      {"the probe", false},
      {"the conversion", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    w.Desktop.calls.clear();
    ReadyToConvert();
    launcher.failNext = !c.probeStarts;
    form->ConvertButtonClick();
    if (c.probeStarts) {
      launcher.failNext = true;
      fake::Process& probe = *launcher.last;
      probe.reads.push_back(kProbeText);
      Tick();
      probe.running = false;
      Tick();
    }
    // Idle again before the message; no job ended that the desktop must show.
    EXPECT_EQ(w.Desktop.calls, (Calls{"busy", "idle", "message"}));
    Tick();
    EXPECT_EQ(w.Desktop.calls.size(), 3u);
  }
}

// Every way a job goes back to idle releases what its start took, once.
TEST_F(DesktopTold, TheHoldIsTakenOncePerJobAndReleasedOnEveryPath) {
  const struct {
    const char* name;
    std::function<void()> run;
  } paths[] = {
      {"success",
       [this] {
         fake::Process& p = Convert();
         files.AddFile(kOut, size_t{1});
         p.running = false;
         Tick();
       }},
      {"failure",
       [this] {
         fake::Process& p = Convert();
         p.running = false;
         Tick();
       }},
      {"source gone during the probe",
       [this] {
         fake::Process& probe = StartJob();
         files.files.erase(u"D:\\Clips\\clip.mov");
         probe.reads.push_back(kProbeText);
         Tick();
         probe.running = false;
         Tick();
         Tick();
       }},
      {"no output name at the end",
       [this] {
         fake::Process& p = Convert();
         Job().FOutputFile().clear();
         p.running = false;
         Tick();
       }},
      {"a state query that fails",
       [this] {
         fake::Process& probe = StartJob();
         probe.queryFails = true;
         Tick();
         launcher.last->queryFails = true;
         Tick();
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    Recreate();
    files = fake::Files();
    ListenToMessages();
    w.Desktop.calls.clear();
    path.run();
    ASSERT_TRUE(w.ConvertButton.enabled);
    EXPECT_EQ(Count("busy"), 1);
    EXPECT_EQ(Count("idle"), 1);
    ASSERT_FALSE(w.Desktop.calls.empty());
    EXPECT_EQ(w.Desktop.calls.front(), "busy");
    // Nothing is told after the window is idle but the message it shows.
    const auto idle = std::find(w.Desktop.calls.begin(), w.Desktop.calls.end(), "idle");
    for (auto it = idle + 1; it != w.Desktop.calls.end(); ++it) EXPECT_EQ(*it, "message");
    // A second job takes it again.
    w.Desktop.calls.clear();
    path.run();
    EXPECT_EQ(Count("busy"), 1);
    EXPECT_EQ(Count("idle"), 1);
  }
}

// A tool that floods its console: every tick brings a pile of reports. The
// desktop hears at most once a tick, always the bar's own position.
TEST_F(DesktopTold, AToolThatFloods) {
  fake::Process& conversion = Convert();
  w.Desktop.calls.clear();
  std::vector<std::string> barPositions;
  for (int tick = 0; tick < 300; ++tick) {
    Text pile;
    for (int i = 0; i < 50; ++i) {
      const int seconds = (tick * 50 + i) * 83 / 15000;
      pile += Report(Utf8ToUtf16(std::to_string(seconds) + ".00")) + u"noise noise noise\r\n";
    }
    conversion.reads.push_back(pile);
    const size_t before = w.Desktop.calls.size();
    Tick();
    ASSERT_LE(w.Desktop.calls.size(), before + 1);
    if (w.Desktop.calls.size() == before + 1) {
      EXPECT_EQ(w.Desktop.calls.back(), "progress " + std::to_string(w.ProgressBar.position) + "/100");
    }
  }
  EXPECT_EQ(Count("busy"), 0);
  EXPECT_GT(w.Desktop.calls.size(), 100u);
  files.AddFile(kOut, size_t{1});
  conversion.running = false;
  Tick();
  EXPECT_EQ(std::vector<std::string>(w.Desktop.calls.end() - 4, w.Desktop.calls.end()),
            (Calls{"progress 100/100", "ended ok", "message", "idle"}));
}

}  // namespace
