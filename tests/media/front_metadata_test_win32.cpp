// Movies whose own metadata imitates FFmpeg's report through the Windows
// front with the FFmpeg the downloads carry: the probe gives each movie's own
// duration and bitrate, the conversion's reports its own times, and the front
// plans the same conversion as for the twin without that metadata (the
// shipped FFmpeg listing both). That FFmpeg makes no test movies, so Debian's
// FFmpeg and GStreamer make them before this test and judge after it that
// each output was converted at the bitrate the movie's own listing gives
// (metadata_clips.py, the fixtures around this test); here each movie goes
// through the program's own command lines and is read with its own parsing.

// windows.h comes before the headers that build on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/wide_win32.h"
#include "command_run_win32.h"
#include "front/windows_command_line.h"
#include "job/flickwright_form.h"
#include "metadata_checks.h"
#include "support/beside_self.h"
#include "support/front_paths.h"
#include "support/temp_folder.h"

namespace fronttest {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) { return NarrowWide(p.wstring()); }

class WindowsFrontMetadata : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(shippedFfmpeg)) GTEST_SKIP() << "no Windows FFmpeg beside the test: " << Utf8(shippedFfmpeg);
    fs::create_directories(app);
    fs::copy_file(fs::path(ToWide(BuiltFront())), front);
    fs::copy_file(shippedFfmpeg, ffmpeg);
    movies = ReadMetadataMovies(clips);
    ASSERT_FALSE(movies.empty()) << "no movies in " << Utf8(clips) << " (metadata_clips.py make)";
  }

  // A pass exactly as the program starts it: its own command line.
  Ran Pass(const fs::path& source, const fs::path& out, TJobPhase phase, TextView bitrate) const {
    return RunCommandLine(ToWide(BuildCommandLine(FromWide(front.wstring()), FromWide(source.wstring()),
                                                  FromWide(out.wstring()), phase, 0, bitrate)
                                     .text));
  }

  // The build's folder holds it: <build>/tests/media/ is where this test is.
  fs::path shippedFfmpeg = testfiles::SelfDirectory() / ".." / ".." / FW_SHIPPED_FFMPEG_DIR / "ffmpeg.exe";
  // Made by metadata_clips.py before this test, judged by it after.
  fs::path clips = testfiles::SelfDirectory() / "metadata" / "clips";
  fs::path outputs = testfiles::SelfDirectory() / "metadata" / "out";
  testfiles::TempFolder folder{"fw-metadata"};
  fs::path app = folder.Path() / L"app folder";
  fs::path front = app / L"Flickwright.dll";
  fs::path ffmpeg = app / L"ffmpeg.exe";
  std::vector<MetadataMovie> movies;
};

TEST_F(WindowsFrontMetadata, TheProbeAndTheReportsAreTheMoviesOwn) {
  std::ofstream manifest(outputs / "manifest.txt", std::ios::binary);
  for (const MetadataMovie& movie : movies) {
    SCOPED_TRACE(movie.file);
    const fs::path source = clips / fs::u8path(movie.file);
    const Ran probe = Pass(source, fs::path(), jpProbe, u"");
    ASSERT_EQ(probe.exitCode, 1) << probe.output;  // FFmpeg lists the movie and wants an output
    ExpectOwnProbe(probe.output, movie);

    // MPEG4 at the bitrate the probe gave, as the program converts.
    const std::string name = Utf8(source.stem()) + Utf16ToUtf8(OutputSuffix(0));
    fs::remove(outputs / fs::u8path(name));  // an earlier run's
    const Ran converted = Pass(source, outputs / fs::u8path(name), jpConvert, ParseBitrate(Utf8ToUtf16(probe.output)));
    if (movie.lineBreaking) {
      ExpectRefused(static_cast<int>(converted.exitCode), converted.output, outputs / fs::u8path(name));
      continue;
    }
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    ExpectOwnTimes(converted.output, movie);
    manifest << name << '\t' << movie.file << '\n';
  }
}

TEST_F(WindowsFrontMetadata, TheFrontPlansTheSameConversionAsForTheTwin) {
  auto list = [&](const std::vector<std::string>& listArgs) {
    std::vector<std::string> all = {Utf8(ffmpeg)};
    all.insert(all.end(), listArgs.begin(), listArgs.end());
    return RunCommandLine(WidenBytes(front::JoinWindowsCommandLine(all))).output;
  };
  ExpectTwinsPlannedAlike(
      movies, [&](const std::string& file) { return Utf8(clips / fs::u8path(file)); }, "C:\\nowhere\\out",
      [](const transcoder::TCommandLine& command) {
        const std::vector<std::string> split = front::SplitWindowsCommandLine(Utf16ToUtf8(command.text));
        return std::vector<std::string>(split.begin() + 1, split.end());
      },
      list);
}

}  // namespace
}  // namespace fronttest
