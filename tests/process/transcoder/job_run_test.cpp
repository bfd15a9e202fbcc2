// Whole jobs through real processes: the job logic on the headless window,
// the real file system and launcher, and the scripted transcoder laid beside
// the program as its tool file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "build_settings.h"
#include "job/flickwright_form.h"
#include "process_support.h"
#include "scripted_record.h"
#include "support/headless_toolkit.h"
#include "transcoder/files.h"

using namespace proctest;

namespace {

class JobRunTest : public ::testing::Test {
 protected:
  JobRunTest() {
    SetEnvironment("FW_SCRIPTED_RECORD", "");
    SetEnvironment("FW_SCRIPTED_SCRIPT", "");
    fs::create_directories(appDir);
    fs::create_directories(outDir);
    fs::create_directories(source.parent_path());
    fs::copy_file(ScriptedTranscoder(), tool);
    WriteFile(source, std::string(1000, 'm'));
    form = std::make_unique<TFlickwrightForm>(
        w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
        TFormSettings{U16(appDir / "Flickwright.exe"), u"https://www.flickwright.example/", NativePaths(),
                      build_settings::kToolIdentity, kInvariantFormat});
    w.Application.onMessage = [this](const headless::Message&) { barAtMessage = w.ProgressBar.position; };
    tk::RunHandler(w.Application, [&] { form->FormCreate(); });
  }

  ~JobRunTest() override {
    if (!destroyed) tk::RunHandler(w.Application, [&] { form->FormDestroy(); });
    form.reset();
  }

  void Script(const std::string& text) { WriteFile(fs::path(tool.native() + fs::path(".script").native()), text); }

  // Convert, then ticks until the timer stops, as the message loop would give
  // them (only faster). Gives false when the job did not end in time.
  bool RunJob(int formatIndex = 0, std::chrono::milliseconds pause = std::chrono::milliseconds(20),
              std::chrono::seconds limit = std::chrono::seconds(240)) {
    w.SourceEdit.text = U16(source);
    w.FormatRadioGroup.index = formatIndex;
    w.FolderBrowser.answers.push_back(U16(outDir));
    tk::RunHandler(w.Application, [&] { form->ConvertButtonClick(); });
    const auto end = std::chrono::steady_clock::now() + limit;
    while (w.Timer.enabled) {
      if (std::chrono::steady_clock::now() > end) return false;
      tk::RunHandler(w.Application, [&] { form->TimerTimer(); });
      bars.push_back(w.ProgressBar.position);
      std::this_thread::sleep_for(pause);
    }
    return true;
  }

  std::vector<scripted::StartRecord> Records() const {
    return scripted::ReadRecords(fs::path(tool.native() + fs::path(".record").native()).u8string());
  }

  // The output file the conversion pass was asked to write.
  std::u16string OutputOfConversion() const {
    const auto records = Records();
    if (records.size() < 2 || records[1].empty()) return {};
    const std::u16string last = Utf8ToUtf16(records[1].back());
    if (records[1].size() > 1) return last;  // an argument vector
    // One Windows command line: the output is its last quoted piece.
    const size_t close = last.rfind(u'"');
    const size_t open =
        close == std::u16string::npos || close == 0 ? std::u16string::npos : last.rfind(u'"', close - 1);
    return open == std::u16string::npos ? std::u16string() : last.substr(open + 1, close - open - 1);
  }

  bool Idle() const {
    return w.ConvertButton.enabled && w.CloseButton.enabled && w.OpenButton.enabled && !w.Timer.enabled &&
           w.ProgressBar.position == 0 && w.ProgressGroupBox.caption == u"Convert";
  }

  std::u16string Failure() const { return u"Can't codec \"" + U16(source) + u"\"."; }

  TempFolder folder;
  fs::path appDir = folder / "app dir";
  fs::path outDir = folder / "out ä";
  fs::path source = folder / "clips" / "my clip ö.mov";
  fs::path tool = appDir / "Flickwright.dll";
  headless::Window w;
  std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  std::unique_ptr<TFlickwrightForm> form;
  std::vector<int> bars;
  int barAtMessage = -1;
  bool destroyed = false;
};

TEST_F(JobRunTest, SuccessfulJobMovesTheBarAndReportsTheOutput) {
  Script(
      "probe:\n"
      "probe-report 00:00:40.00 1500\n"
      "convert:\n"
      "progress 8 5 250\n"
      "output 5000\n");
  ASSERT_TRUE(RunJob());

  const std::u16string out = OutputOfConversion();
  ASSERT_FALSE(out.empty());
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"" + out + u"\".");
  EXPECT_EQ(w.Application.messages[0].caption, u"INFORMATION");
  EXPECT_EQ(barAtMessage, w.ProgressBar.max);
  EXPECT_EQ(fs::file_size(fs::path(out)), 5000u);
  EXPECT_TRUE(Idle());

  // The bar rose step by step while the conversion ran.
  std::vector<int> seen;
  for (int b : bars)
    if (b > 0 && b < w.ProgressBar.max && (seen.empty() || seen.back() != b)) seen.push_back(b);
  EXPECT_GE(seen.size(), 3u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  // Both passes reached the tool exactly as the job built them.
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  const std::u16string toolPath = U16(tool);
  const transcoder::TCommandLine probe = BuildCommandLine(toolPath, U16(source), out, jpProbe, 0, u"1500");
  const transcoder::TCommandLine conversion = BuildCommandLine(toolPath, U16(source), out, jpConvert, 0, u"1500");
  for (int pass = 0; pass < 2; ++pass) {
    const transcoder::TCommandLine& expected = pass == 0 ? probe : conversion;
    std::vector<std::u16string> seenArgs;
    for (const std::string& item : records[pass]) seenArgs.push_back(Utf8ToUtf16(item));
    if (seenArgs.size() == 1)
      EXPECT_EQ(seenArgs[0], expected.text);
    else
      EXPECT_EQ(seenArgs, expected.args);
  }
}

TEST_F(JobRunTest, FailedConversionsReportTheSource) {
  struct Case {
    const char* name;
    const char* convert;
    bool fileKept;
  } cases[] = {
      {"no output", "progress 3 10 50\n", false},
      {"empty output, deleted", "progress 3 10 50\noutput 0\n", false},
      {"error exit, file kept", "progress 3 10 50\noutput 3000\nexit 1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.Application.messages.clear();
    for (const auto& entry : fs::directory_iterator(outDir)) fs::remove(entry.path());
    fs::remove(fs::path(tool.native() + fs::path(".record").native()));
    Script(std::string("probe:\nprobe-report 00:00:40.00 1500\nconvert:\n") + c.convert);
    ASSERT_TRUE(RunJob());
    ASSERT_EQ(w.Application.messages.size(), 1u);
    EXPECT_EQ(w.Application.messages[0].text, Failure());
    EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
    const std::u16string out = OutputOfConversion();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(fs::exists(fs::path(out)), c.fileKept);
    EXPECT_TRUE(Idle());
  }
}

// A tool file that passes the identity check but cannot be started.
TEST_F(JobRunTest, LaunchFailureIsReportedAndTheWindowIsIdle) {
  const std::string bytes = ReadFile(tool).substr(0, 1024);
  fs::remove(tool);
  WriteFile(tool, bytes);
  ASSERT_TRUE(RunJob());
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Can't start to codec video.");
  EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
  EXPECT_TRUE(w.ConvertButton.enabled);
  EXPECT_TRUE(w.CloseButton.enabled);
}

// A tool that floods its console in both passes: the job ends as usual.
TEST_F(JobRunTest, FloodingToolStillEndsItsJob) {
  Script(
      "probe:\n"
      "probe-report 00:00:40.00 1500\n"
      "flood 4000000\n"
      "convert:\n"
      "flood 4000000\n"
      "progress 3 10 0\n"
      "output 2000\n");
  ASSERT_TRUE(RunJob());
  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"" + OutputOfConversion() + u"\".");
  EXPECT_TRUE(Idle());
}

// The window destroyed mid-job ends the tool and what it started.
TEST_F(JobRunTest, DestroyingTheWindowMidJobEndsTheTool) {
  const fs::path pidFile = folder / "child.pid";
  Script("probe:\nprobe-report 00:00:40.00 1500\nconvert:\nchild " + pidFile.u8string() + "\nhang\n");
  w.SourceEdit.text = U16(source);
  w.FolderBrowser.answers.push_back(U16(outDir));
  tk::RunHandler(w.Application, [&] { form->ConvertButtonClick(); });
  unsigned long child = 0;
  ASSERT_TRUE(WaitUntil([&] {
    tk::RunHandler(w.Application, [&] { form->TimerTimer(); });
    if (fs::exists(pidFile)) child = WaitForChildId(pidFile);
    return child != 0;
  }));
  EXPECT_FALSE(ProcessGone(child));
  EXPECT_FALSE(w.ConvertButton.enabled);
  tk::RunHandler(w.Application, [&] { form->FormDestroy(); });
  destroyed = true;
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(child); }));
}

// Two hundred jobs in a row, each with real processes and pipes: once warmed
// up, the program holds no more descriptors (handles) and no more memory
// than before. The tolerances are smaller than what one object, handle or
// descriptor lost per job would add up to over the measured jobs.
TEST_F(JobRunTest, TwoHundredJobsInARowLeakNothing) {
  constexpr int kWarmUp = 20;
  constexpr int kMeasured = 180;
  Script("probe:\nprobe-report 00:00:02.00 1500\nconvert:\nprogress 2 1 0\noutput 100\n");
  // What the test itself keeps of each job is dropped, so that only the
  // program's own holdings are measured.
  auto forget = [&] {
    w.Application.messages.clear();
    w.Application.messages.shrink_to_fit();
    w.FolderBrowser.calls.clear();
    w.FolderBrowser.calls.shrink_to_fit();
    bars.clear();
    bars.shrink_to_fit();
  };
  auto oneJob = [&](int n) {
    forget();
    ASSERT_TRUE(RunJob(n % 8, std::chrono::milliseconds(2))) << "job " << n;
    ASSERT_EQ(w.Application.messages.size(), 1u) << "job " << n;
    ASSERT_EQ(w.Application.messages[0].caption, u"INFORMATION")
        << "job " << n << ": " << Utf16ToUtf8(w.Application.messages[0].text);
    ASSERT_TRUE(Idle()) << "job " << n;
    fs::remove(fs::path(OutputOfConversion()));
    fs::remove(fs::path(tool.native() + fs::path(".record").native()));
    forget();
  };
  for (int n = 0; n < kWarmUp; ++n) ASSERT_NO_FATAL_FAILURE(oneJob(n));
  const long handlesBefore = OpenHandleCount();
  const MemoryUse before = MemoryInUse();
  for (int n = kWarmUp; n < kWarmUp + kMeasured; ++n) ASSERT_NO_FATAL_FAILURE(oneJob(n));
  const long handlesAfter = OpenHandleCount();
  const MemoryUse after = MemoryInUse();

  std::printf("after %d warm-up jobs and %d more: handles %ld -> %ld, resident %lld -> %lld KiB, heap %lld -> %lld B\n",
              kWarmUp, kMeasured, handlesBefore, handlesAfter, before.resident / 1024, after.resident / 1024,
              before.heap, after.heap);
  EXPECT_LE(handlesAfter, handlesBefore + 10);
  // Resident memory moves by whole pages with the allocator's moods. The
  // heap's count of bytes handed out is exact; what a job's texts happen to
  // reserve varies by a few hundred bytes, while one allocation lost per job
  // (16 bytes at the least) adds more than the tolerance.
  if (before.resident >= 0) {
    EXPECT_LE(after.resident, before.resident + 2 * 1024 * 1024);
  }
  EXPECT_LE(after.heap, before.heap + kMeasured * 12);
}

}  // namespace
