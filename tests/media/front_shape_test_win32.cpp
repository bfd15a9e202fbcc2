// Pictures keep their shape on Windows: the Windows front with the FFmpeg the
// downloads carry, every source shape of shape_table.h into the formats with a
// fixed frame and one that keeps the source's size. That FFmpeg has no test
// sources and no picture finder (cropdetect is a GPL filter), so Debian's
// FFmpeg makes the clips before this test and finds where each picture sits
// after it (shape_clips.py, the fixtures around this test); here each output
// is made through the program's own command line and its declared aspect read
// back with the shipped FFmpeg.

// windows.h comes before the headers that build on it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/wide_win32.h"
#include "command_run_win32.h"
#include "front/windows_command_line.h"
#include "job/flickwright_form.h"
#include "shape_table.h"
#include "support/beside_self.h"
#include "support/front_paths.h"
#include "support/temp_folder.h"

namespace fronttest {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) { return NarrowWide(p.wstring()); }

class WindowsFrontShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(shippedFfmpeg)) GTEST_SKIP() << "no Windows FFmpeg beside the test: " << Utf8(shippedFfmpeg);
    fs::create_directories(app);
    fs::copy_file(fs::path(ToWide(BuiltFront())), front);
    fs::copy_file(shippedFfmpeg, ffmpeg);
  }

  Ran Ffmpeg(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {Utf8(ffmpeg)};
    all.insert(all.end(), args.begin(), args.end());
    return RunCommandLine(WidenBytes(front::JoinWindowsCommandLine(all)));
  }

  // The conversion exactly as the program starts it: its own command line.
  Ran Convert(const fs::path& source, const fs::path& out, int format) const {
    return RunCommandLine(ToWide(BuildCommandLine(FromWide(front.wstring()), FromWide(source.wstring()),
                                                  FromWide(out.wstring()), jpConvert, format, u"4000")
                                     .text));
  }

  // The build's folder holds it: <build>/tests/media/ is where this test is.
  fs::path shippedFfmpeg = testfiles::SelfDirectory() / ".." / ".." / FW_SHIPPED_FFMPEG_DIR / "ffmpeg.exe";
  // Made by shape_clips.py before this test, measured by it after.
  fs::path clips = testfiles::SelfDirectory() / "shape" / "clips";
  fs::path outputs = testfiles::SelfDirectory() / "shape" / "out";
  testfiles::TempFolder folder{"fw-shape"};
  fs::path root = folder.Path();
  fs::path app = root / L"app folder";
  fs::path front = app / L"Flickwright.dll";
  fs::path ffmpeg = app / L"ffmpeg.exe";
};

TEST_F(WindowsFrontShapes, EverySourceShapeKeepsItsShapeInTheFixedFramesAndMpeg4) {
  const int formats[] = {0, 2, 3, 5, 7};
  char cell[64];
  std::snprintf(cell, sizeof cell, "%-31s", "source \\ format");
  std::string table = cell;
  for (int format : formats) {
    std::snprintf(cell, sizeof cell, " %-11s", shapetest::kFormatNames[format]);
    table += cell;
  }
  table += "\n";
  int failures = 0, checks = 0;
  std::ofstream manifest(outputs / "manifest.txt", std::ios::binary);
  for (const shapetest::Source& s : shapetest::kSources) {
    const fs::path clip = clips / s.file;
    ASSERT_TRUE(fs::exists(clip)) << "no clip " << Utf8(clip) << " (shape_clips.py make)";
    std::snprintf(cell, sizeof cell, "%-31s", s.name);
    table += cell;
    for (int format : formats) {
      const std::string name = std::string(s.file) + " " + std::to_string(format) + Utf16ToUtf8(OutputSuffix(format));
      const fs::path out = outputs / fs::u8path(name);
      const Ran converted = Convert(clip, out, format);
      SCOPED_TRACE(std::string(s.name) + " to " + shapetest::kFormatNames[format] + "\n" + converted.output);
      ASSERT_EQ(converted.exitCode, 0);
      ASSERT_GT(fs::file_size(out), 0u);
      // The shipped FFmpeg reads back what it can (it reads MP4 files only):
      // the frame and the pixel shape the header declares. What it cannot
      // read, Debian's FFmpeg reads next.
      const Ran listed = Ffmpeg({"-nostdin", "-hide_banner", "-i", Utf8(out)});
      const shapetest::Measured m = shapetest::ReadMeasured(listed.output);
      const double required = shapetest::RequiredAspect(format, m, s.shown);
      std::string verdict;
      if (m.width > 0) {
        if (std::fabs(m.Declared() / required - 1) > 0.01) {
          verdict = "declares " + std::to_string(m.Declared()) + ", not " + std::to_string(required);
        } else if (format == 7 && std::fabs(m.sar - 1) > 0.01) {
          verdict = "PSP pixels are not square";
        }
        ++checks;
        failures += !verdict.empty();
      }
      EXPECT_EQ(verdict, "") << listed.output;
      std::snprintf(cell, sizeof cell, " %-11s", m.width > 0 ? shapetest::Cell(verdict, m).c_str() : "made");
      table += cell;
      manifest << name << '\t' << s.shown << '\t' << required << '\n';
    }
    table += "\n";
  }
  std::printf(
      "\nDeclared aspects through the Windows front and %s (where the pictures sit is measured next, by "
      "front_shape_placement):\n%s%d of %d checks fail\n\n",
      Utf8(shippedFfmpeg).c_str(), table.c_str(), failures, checks);
}

TEST_F(WindowsFrontShapes, ASourceWithoutPictureIsNoMovie) {
  const fs::path song = root / L"song only.mov";
  ASSERT_EQ(
      Ffmpeg({"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "1", "-c:a", "aac", "-f", "mp4", Utf8(song)})
          .exitCode,
      0);
  const fs::path out = root / L"song only.dvd(pal).vob";
  const Ran r = Convert(song, out, 3);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("has no picture"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace fronttest
