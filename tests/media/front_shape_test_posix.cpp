// Pictures keep their shape, with Debian's real FFmpeg: every source shape of
// shape_table.h converted into every format through the front with the
// program's own command lines, measured from the output file; and a source
// without picture ends the conversion with a clear message, a non-zero exit
// and no file.
//
// FW_SHAPE_FRONT names another front to measure (the table of an older one,
// for comparison); the table is printed either way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"
#include "shape_table.h"

namespace fronttest {
namespace {

std::string Front() {
  const char* other = std::getenv("FW_SHAPE_FRONT");
  return other && *other ? other : FW_FRONT_PATH;
}

RunResult Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), "ffmpeg");
  return RunProgram(args);
}

RunResult RunCommand(const transcoder::TCommandLine& command) {
  std::vector<std::string> argv;
  for (const std::u16string& arg : command.args) argv.push_back(Utf16ToUtf8(arg));
  return RunProgram(argv);
}

TEST(FrontShapes, EverySourceShapeKeepsItsShapeInEveryFormat) {
  TempDir dir;
  std::vector<std::string> table;
  char line[256];
  std::snprintf(line, sizeof line, "%-31s", "source \\ format");
  std::string header = line;
  for (const char* name : shapetest::kFormatNames) {
    std::snprintf(line, sizeof line, " %-11s", name);
    header += line;
  }
  int failures = 0, checks = 0;
  for (const shapetest::Source& s : shapetest::kSources) {
    const fs::path clip = dir / s.file;
    if (s.rotated) {
      const fs::path flat = dir / (std::string("flat ") + s.file);
      ASSERT_EQ(Ffmpeg(shapetest::MakeArguments(s, flat.string())).exitCode, 0);
      ASSERT_EQ(Ffmpeg(shapetest::RotateArguments(flat.string(), clip.string())).exitCode, 0);
    } else {
      ASSERT_EQ(Ffmpeg(shapetest::MakeArguments(s, clip.string())).exitCode, 0);
    }
    std::snprintf(line, sizeof line, "%-31s", s.name);
    std::string row = line;
    for (int format = 0; format < 8; ++format) {
      const fs::path out = dir / (clip.stem().string() + Utf16ToUtf8(OutputSuffix(format)));
      const transcoder::TCommandLine command =
          BuildCommandLine(Utf8ToUtf16(Front()), clip.u16string(), out.u16string(), jpConvert, format, u"4000");
      const RunResult converted = RunCommand(command);
      SCOPED_TRACE(std::string(s.name) + " to " + shapetest::kFormatNames[format] + "\n" + Utf16ToUtf8(command.text) +
                   "\n" + converted.output);
      ASSERT_EQ(converted.exitCode, 0);
      const RunResult measuring = Ffmpeg(shapetest::MeasureArguments(out.string()));
      ASSERT_EQ(measuring.exitCode, 0) << measuring.output;
      const shapetest::Measured m = shapetest::ReadMeasured(measuring.output);
      const std::string verdict = shapetest::Judge(s, format, m);
      EXPECT_EQ(verdict, "") << measuring.output;
      ++checks;
      failures += !verdict.empty();
      std::snprintf(line, sizeof line, " %-11s", shapetest::Cell(verdict, m).c_str());
      row += line;
    }
    table.push_back(row);
  }
  std::printf("\nShapes through %s (pass or fail, declared display aspect):\n%s\n", Front().c_str(), header.c_str());
  for (const std::string& row : table) std::printf("%s\n", row.c_str());
  std::printf("%d of %d checks fail\n\n", failures, checks);
}

TEST(FrontShapes, ASourceWithoutPictureIsNoMovie) {
  TempDir dir;
  const fs::path song = dir / "song only.mov";
  ASSERT_EQ(Ffmpeg({"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "aac", song.string()})
                .exitCode,
            0);
  for (const int format : {0, 3, 7}) {
    const fs::path out = dir / ("song only" + Utf16ToUtf8(OutputSuffix(format)));
    const RunResult r = RunCommand(
        BuildCommandLine(Utf8ToUtf16(Front()), song.u16string(), out.u16string(), jpConvert, format, u"1000"));
    SCOPED_TRACE(shapetest::kFormatNames[format]);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("Flickwright.dll: " + song.string() + " has no picture"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
  }
  // The probe still reads it: the program learns its duration as before.
  const RunResult probe = RunCommand(BuildCommandLine(Utf8ToUtf16(Front()), song.u16string(), u"", jpProbe, 0, u""));
  EXPECT_NE(probe.output.find("Duration: 00:00:01."), std::string::npos) << probe.output;
}

}  // namespace
}  // namespace fronttest
