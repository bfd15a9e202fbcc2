// Movies as people bring them on Windows: the Windows front with the FFmpeg
// the downloads carry, every clip movie_clips.py made for Windows (the
// classic QuickTime codecs, the sync cases, other writers) into the formats
// its plan names, through the program's own command lines. That FFmpeg makes
// no clips and has no decoder for what is judged, so Debian's FFmpeg,
// GStreamer and libquicktime make the clips before this test and the
// outcomes are judged on Linux after it (the fixtures around it); here each
// conversion only runs and is recorded: its exit code in the manifest, its
// console beside its output.

// windows.h comes before the headers that build on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/text.h"
#include "base/wide_win32.h"
#include "command_run_win32.h"
#include "job/flickwright_form.h"
#include "support/beside_self.h"
#include "support/front_paths.h"
#include "support/temp_folder.h"

namespace fronttest {
namespace {

namespace fs = std::filesystem;

TEST(WindowsFrontMovies, EveryClipRunsIntoTheFormatsItsPlanNames) {
  const fs::path shipped = testfiles::SelfDirectory() / ".." / ".." / FW_SHIPPED_FFMPEG_DIR / "ffmpeg.exe";
  if (!fs::exists(shipped)) GTEST_SKIP() << "no Windows FFmpeg beside the test: " << NarrowWide(shipped.wstring());
  testfiles::TempFolder folder{"fw-movies"};
  const fs::path app = folder.Path() / L"app folder";
  fs::create_directories(app);
  const fs::path front = app / L"Flickwright.dll";
  fs::copy_file(fs::path(ToWide(BuiltFront())), front);
  fs::copy_file(shipped, app / L"ffmpeg.exe");

  const fs::path clips = testfiles::SelfDirectory() / "movies" / "clips";
  const fs::path outputs = testfiles::SelfDirectory() / "movies" / "out";
  std::ifstream plan(clips / "plan.txt");
  ASSERT_TRUE(plan) << "no plan (movie_clips.py make)";
  std::ofstream manifest(outputs / "manifest.txt", std::ios::binary);
  std::string line;
  int runs = 0;
  while (std::getline(plan, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const fs::path clip = clips / fs::u8path(line.substr(0, tab));
    std::istringstream formats(line.substr(tab + 1));
    std::string format;
    while (std::getline(formats, format, ',')) {
      const int index = std::stoi(format);
      const std::string name = NarrowWide(clip.stem().wstring()) + " " + format + Utf16ToUtf8(OutputSuffix(index));
      const fs::path out = outputs / fs::u8path(name);
      const Ran ran = RunCommandLine(ToWide(BuildCommandLine(FromWide(front.wstring()), FromWide(clip.wstring()),
                                                             FromWide(out.wstring()), jpConvert, index, u"4000")
                                                .text));
      std::ofstream(outputs / fs::u8path(name + ".console.txt"), std::ios::binary) << ran.output;
      manifest << name << '\t' << NarrowWide(clip.filename().wstring()) << '\t' << index << '\t' << ran.exitCode
               << '\n';
      ++runs;
    }
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace fronttest
