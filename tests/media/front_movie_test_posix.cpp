// Movies as people bring them, with Debian's real FFmpeg: every clip
// movie_clips.py made (other writers, classic codecs, phone, camera, screen
// and editor shapes, movies FFmpeg cannot convert) through the front into
// the formats its plan names, with the program's own command lines.
// movie_clips.py makes the clips before this test (the front_movie_clips
// fixture) and judges every outcome after it (front_movie_*): the sound in
// step, the lengths, or a clear failure. Here each conversion only runs and
// is recorded: its exit code in the manifest, its console beside its output.
// FW_MOVIES_DIR in the environment names another folder of clips (the table
// of every clip in every format, movie_table.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"

namespace fronttest {
namespace {

fs::path MoviesDir() {
  const char* dir = std::getenv("FW_MOVIES_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(FW_MOVIES_DIR);
}

TEST(FrontMovies, EveryClipRunsIntoTheFormatsItsPlanNames) {
  const fs::path clips = MoviesDir() / "clips";
  const fs::path outputs = MoviesDir() / "out";
  std::ifstream plan(clips / "plan.txt");
  ASSERT_TRUE(plan) << "no plan in " << clips << " (movie_clips.py make)";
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
      const std::string name = clip.stem().string() + " " + format + Utf16ToUtf8(OutputSuffix(index));
      const fs::path out = outputs / fs::u8path(name);
      const transcoder::TCommandLine command =
          BuildCommandLine(Utf8ToUtf16(FW_FRONT_PATH), clip.u16string(), out.u16string(), jpConvert, index, u"4000");
      std::vector<std::string> argv;
      for (const std::u16string& arg : command.args) argv.push_back(Utf16ToUtf8(arg));
      const RunResult ran = RunProgram(argv);
      std::ofstream(outputs / fs::u8path(name + ".console.txt"), std::ios::binary) << ran.output;
      manifest << name << '\t' << clip.filename().string() << '\t' << index << '\t' << ran.exitCode << '\n';
      ++runs;
    }
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace fronttest
