// Whole jobs on Linux as the program runs them: the job logic on the headless
// window, the real process launcher and file system, this front as the tool
// file beside the program, and Debian's real FFmpeg behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "build_settings.h"
#include "front_formats.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"
#include "support/headless_toolkit.h"
#include "transcoder/files.h"
#include "transcoder/process.h"

namespace fronttest {
namespace {

// Drives the real form from its button and timer handlers and judges the result by the messages
// the headless window recorded and the files left in the output folder. RunJob is the path of a
// job: it sets the window's controls, clicks Convert and ticks the timer until it stops. After
// that a test reads the message and probes the output. One generated clip serves the whole suite
// and is only read, while folders, window and form are made anew for each test.
const std::string kFront = FW_FRONT_PATH;

class FrontJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TempDir();
    // Both sides of the picture are odd and the frame rate is fractional, so the formats that keep
    // the source's size start from 321x241, not from convenient numbers.
    const RunResult made = RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                       "-i", "testsrc=size=321x241:rate=30000/1001:duration=2", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "mpeg4", "-c:a",
                                       "aac", (*clips_ / kClipName).string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }

  // The folders must exist before copy_file, and the front must be in place before any job starts.
  // No program file is made at the path given in the settings.
  FrontJob() {
    fs::create_directories(appDir);
    fs::create_directories(outDir);
    fs::copy_file(kFront, appDir / "Flickwright.dll");
    form = std::make_unique<TFlickwrightForm>(
        w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
        TFormSettings{(appDir / "flickwright").u16string(), u"https://www.flickwright.example/", kPosixPaths,
                      build_settings::kToolIdentity, kInvariantFormat});
    // The bar is read at the moment a message appears, because its position once the job is over
    // may differ.
    w.Application.onMessage = [this](const headless::Message&) { barAtMessage = w.ProgressBar.position; };
    tk::RunHandler(w.Application, [&] { form->FormCreate(); });
  }

  ~FrontJob() override {
    tk::RunHandler(w.Application, [&] { form->FormDestroy(); });
  }

  // Convert, then the timer's ticks until the job ends.
  bool RunJob(const fs::path& source, int formatIndex) {
    // Messages of earlier jobs would break the callers' check for exactly one.
    w.Application.messages.clear();
    w.SourceEdit.text = source.u16string();
    w.FormatRadioGroup.index = formatIndex;
    // The answer has to be queued before the click that may ask for it.
    w.FolderBrowser.answers.push_back(outDir.u16string());
    tk::RunHandler(w.Application, [&] { form->ConvertButtonClick(); });
    // Each round ticks once, sleeps 40 ms and then looks at the timer. A timer that was never
    // started also ends the wait, so true does not mean success, and callers must check the
    // message.
    return WaitUntil(
        [&] {
          tk::RunHandler(w.Application, [&] { form->TimerTimer(); });
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
          return !w.Timer.enabled;
        },
        std::chrono::minutes(3));
  }

  std::vector<fs::path> OutFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(outDir)) files.push_back(entry.path());
    return files;
  }

  // The accented letters are written as UTF-8 bytes; with the space, they put the path's quoting
  // and encoding to the test.
  static constexpr const char* kClipName = "my clip \xC3\xA9t\xC3\xA9.mov";
  static TempDir* clips_;

  // Members are destroyed in reverse order: the form goes before the launcher, file system and
  // window it was built with, and the temporary folder goes last.
  TempDir dir;
  fs::path appDir = dir / "app folder";
  fs::path outDir = dir / "out \xC3\xA4";
  headless::Window w;
  std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  std::unique_ptr<TFlickwrightForm> form;
  int barAtMessage = -1;
};

TempDir* FrontJob::clips_ = nullptr;

TEST_F(FrontJob, EveryFormatEndsInSuccessAndAValidFile) {
  const fs::path source = *clips_ / kClipName;
  for (const Expected& e : kFormats) {
    SCOPED_TRACE("format " + std::to_string(e.index));
    ASSERT_TRUE(RunJob(source, e.index));
    const fs::path out = outDir / (source.stem().u8string() + Utf16ToUtf8(OutputSuffix(e.index)));
    ASSERT_EQ(w.Application.messages.size(), 1u);
    EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"" + out.u16string() + u"\".");
    EXPECT_EQ(w.Application.messages[0].caption, u"INFORMATION");
    EXPECT_EQ(barAtMessage, w.ProgressBar.max);

    const Probed p = ProbeFile(out);
    // ffprobe names a family of containers, such as "mov,mp4,m4a,3gp,3g2,mj2", so "mp4" is
    // searched for within it.
    EXPECT_NE(p.format.find(e.container), std::string::npos) << p.format;
    const ProbedStream* v = p.First("video");
    const ProbedStream* a = p.First("audio");
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->codec, e.video);
    EXPECT_EQ(a->codec, e.audio);
    if (e.width) {
      EXPECT_EQ(v->width, e.width);
      EXPECT_EQ(v->height, e.height);
    }
  }
  // All outputs share one stem and folder, so two formats with the same suffix would leave fewer
  // than eight files.
  EXPECT_EQ(OutFiles().size(), 8u);
}

TEST_F(FrontJob, PspFromAMovieWithoutSoundGetsASilentTrackOtherFormatsStaySilent) {
  const fs::path source = dir / "no sound.mov";
  const RunResult made =
      RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=size=320x240:rate=25:duration=1", "-c:v", "mpeg4", source.string()});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  for (int index : {7, 0}) {
    SCOPED_TRACE("format " + std::to_string(index));
    ASSERT_TRUE(RunJob(source, index));
    const fs::path out = outDir / ("no sound" + Utf16ToUtf8(OutputSuffix(index)));
    ASSERT_EQ(w.Application.messages.size(), 1u);
    EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"" + out.u16string() + u"\".");
    const Probed p = ProbeFile(out);
    ASSERT_NE(p.First("video"), nullptr);
    if (index == 7) {
      EXPECT_EQ(p.brand, "MSNV");
      ASSERT_NE(p.First("audio"), nullptr);
      EXPECT_EQ(p.First("audio")->channels, 2);
    } else {
      EXPECT_EQ(p.First("audio"), nullptr);
    }
  }
}

TEST_F(FrontJob, ABrokenOrFalseMovieEndsInTheFailureMessageAndLeavesNoFile) {
  // The first bytes of a real movie (its index is at the end, so FFmpeg
  // cannot read it), and a text file named .mov.
  std::string movie;
  {
    std::ifstream in(*clips_ / kClipName, std::ios::binary);
    movie.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const fs::path corrupt = dir / "corrupt clip.mov";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a job
  // reads them.
  std::ofstream(corrupt, std::ios::binary) << movie.substr(0, movie.size() / 3);
  const fs::path text = dir / "notes.mov";
  std::ofstream(text) << "Shopping list: milk, bread.\n";

  for (const fs::path& source : {corrupt, text}) {
    for (int index : {0, 3}) {
      SCOPED_TRACE(source.filename().string() + ", format " + std::to_string(index));
      ASSERT_TRUE(RunJob(source, index));
      ASSERT_EQ(w.Application.messages.size(), 1u);
      EXPECT_EQ(w.Application.messages[0].text, u"Can't codec \"" + source.u16string() + u"\".");
      EXPECT_EQ(w.Application.messages[0].caption, u"ERROR");
      // Checked after each of the four jobs, so a leftover is reported with its own source and
      // format.
      EXPECT_TRUE(OutFiles().empty());
    }
  }
}

}  // namespace
}  // namespace fronttest
