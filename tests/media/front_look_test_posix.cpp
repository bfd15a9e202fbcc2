// Colours and motion as players show them, with Debian's real FFmpeg: every
// clip look_clips.py made (colour forms, HDR, interlaced camcorder and DV
// movies) converted into every format through the front with the program's
// own command lines. look_clips.py makes the clips before this test (the
// front_look_clips fixture) and judges every output after it
// (front_look_measure), from the manifest written here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"

namespace fronttest {
namespace {

RunResult RunCommand(const transcoder::TCommandLine& command) {
  std::vector<std::string> argv;
  for (const std::u16string& arg : command.args) argv.push_back(Utf16ToUtf8(arg));
  return RunProgram(argv);
}

TEST(FrontLook, EveryClipConvertsIntoEveryFormat) {
  const fs::path clips = fs::path(FW_LOOK_DIR) / "clips";
  const fs::path outputs = fs::path(FW_LOOK_DIR) / "out";
  ASSERT_TRUE(fs::is_directory(clips)) << "no clips in " << clips << " (look_clips.py make)";
  std::vector<fs::path> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(clips)) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  ASSERT_FALSE(sources.empty());
  std::ofstream manifest(outputs / "manifest.txt", std::ios::binary);
  for (const fs::path& clip : sources) {
    for (int format = 0; format < 8; ++format) {
      const std::string name = clip.stem().string() + " " + std::to_string(format) + Utf16ToUtf8(OutputSuffix(format));
      const fs::path out = outputs / name;
      const transcoder::TCommandLine command =
          BuildCommandLine(Utf8ToUtf16(FW_FRONT_PATH), clip.u16string(), out.u16string(), jpConvert, format, u"4000");
      const RunResult converted = RunCommand(command);
      ASSERT_EQ(converted.exitCode, 0) << Utf16ToUtf8(command.text) << "\n" << converted.output;
      ASSERT_GT(fs::file_size(out), 0u) << name;
      manifest << name << '\t' << clip.filename().string() << '\t' << format << '\n';
    }
  }
}

}  // namespace
}  // namespace fronttest
