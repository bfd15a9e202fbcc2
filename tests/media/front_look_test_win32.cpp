// Colours and motion as players show them on Windows: the Windows front with
// the FFmpeg the downloads carry, every clip look_clips.py made into the
// formats with a fixed frame and one that keeps the source's size. That
// FFmpeg makes no test clips and has no decoder for what is judged, so
// Debian's FFmpeg makes the clips before this test and judges the outputs
// after it (look_clips.py, the fixtures around this test); here each output
// is made through the program's own command line.

// windows.h comes before the headers that build on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

TEST(WindowsFrontLook, EveryClipConvertsIntoTheFixedFramesAndMpeg4) {
  const fs::path shipped = testfiles::SelfDirectory() / ".." / ".." / FW_SHIPPED_FFMPEG_DIR / "ffmpeg.exe";
  if (!fs::exists(shipped)) GTEST_SKIP() << "no Windows FFmpeg beside the test: " << NarrowWide(shipped.wstring());
  testfiles::TempFolder folder{"fw-look"};
  const fs::path app = folder.Path() / L"app folder";
  fs::create_directories(app);
  const fs::path front = app / L"Flickwright.dll";
  fs::copy_file(fs::path(ToWide(BuiltFront())), front);
  fs::copy_file(shipped, app / L"ffmpeg.exe");

  const fs::path clips = testfiles::SelfDirectory() / "look" / "clips";
  const fs::path outputs = testfiles::SelfDirectory() / "look" / "out";
  ASSERT_TRUE(fs::is_directory(clips)) << "no clips (look_clips.py make)";
  std::vector<fs::path> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(clips)) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  ASSERT_FALSE(sources.empty());
  std::ofstream manifest(outputs / "manifest.txt", std::ios::binary);
  for (const fs::path& clip : sources) {
    for (int format : {0, 2, 3, 4, 7}) {
      const std::string name =
          NarrowWide(clip.stem().wstring()) + " " + std::to_string(format) + Utf16ToUtf8(OutputSuffix(format));
      const fs::path out = outputs / fs::u8path(name);
      const Ran converted = RunCommandLine(ToWide(BuildCommandLine(FromWide(front.wstring()), FromWide(clip.wstring()),
                                                                   FromWide(out.wstring()), jpConvert, format, u"4000")
                                                      .text));
      ASSERT_EQ(converted.exitCode, 0) << name << "\n" << converted.output;
      ASSERT_GT(fs::file_size(out), 0u) << name;
      manifest << name << '\t' << NarrowWide(clip.filename().wstring()) << '\t' << format << '\n';
    }
  }
}

}  // namespace
}  // namespace fronttest
