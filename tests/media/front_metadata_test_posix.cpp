// Movies whose own metadata imitates FFmpeg's report (a fake listing and fake
// progress reports in their title, comment, handler names, chapter titles and
// names of entries, written by FFmpeg and by GStreamer) through the front and
// Debian's FFmpeg, read with the program's own parsing: the probe gives the
// movie's own duration and bitrate, the conversion's reports its own times,
// and the front plans the same conversion as for the twin without that
// metadata; a movie whose names print lines of their own is refused.
// metadata_clips.py makes the movies before this test (the
// front_metadata_clips fixture) and checks after it that each output was
// converted at the bitrate the movie's own listing gives
// (front_metadata_measure), from the manifest written here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"
#include "metadata_checks.h"

namespace fronttest {
namespace {

RunResult RunCommand(const transcoder::TCommandLine& command) {
  std::vector<std::string> argv;
  for (const std::u16string& arg : command.args) argv.push_back(Utf16ToUtf8(arg));
  return RunProgram(argv);
}

const fs::path kClips = fs::path(FW_METADATA_DIR) / "clips";
const fs::path kOutputs = fs::path(FW_METADATA_DIR) / "out";

TEST(FrontMetadata, TheProbeAndTheReportsAreTheMoviesOwn) {
  const std::vector<MetadataMovie> movies = ReadMetadataMovies(kClips);
  ASSERT_FALSE(movies.empty()) << "no movies in " << kClips << " (metadata_clips.py make)";
  std::ofstream manifest(kOutputs / "manifest.txt", std::ios::binary);
  for (const MetadataMovie& movie : movies) {
    SCOPED_TRACE(movie.file);
    const fs::path source = kClips / fs::u8path(movie.file);
    const RunResult probe =
        RunCommand(BuildCommandLine(Utf8ToUtf16(FW_FRONT_PATH), source.u16string(), u"", jpProbe, 0, u""));
    ASSERT_EQ(probe.exitCode, 1) << probe.output;  // FFmpeg lists the movie and wants an output
    ExpectOwnProbe(probe.output, movie);

    // MPEG4 at the bitrate the probe gave, as the program converts.
    const std::string name = source.stem().u8string() + Utf16ToUtf8(OutputSuffix(0));
    fs::remove(kOutputs / fs::u8path(name));  // an earlier run's
    const transcoder::TCommandLine command =
        BuildCommandLine(Utf8ToUtf16(FW_FRONT_PATH), source.u16string(), (kOutputs / fs::u8path(name)).u16string(),
                         jpConvert, 0, ParseBitrate(Utf8ToUtf16(probe.output)));
    const RunResult converted = RunCommand(command);
    if (movie.lineBreaking) {
      ExpectRefused(converted.exitCode, converted.output, kOutputs / fs::u8path(name));
      continue;
    }
    ASSERT_EQ(converted.exitCode, 0) << Utf16ToUtf8(command.text) << "\n" << converted.output;
    ExpectOwnTimes(converted.output, movie);
    manifest << name << '\t' << movie.file << '\n';
  }
}

TEST(FrontMetadata, TheFrontPlansTheSameConversionAsForTheTwin) {
  const std::vector<MetadataMovie> movies = ReadMetadataMovies(kClips);
  ASSERT_FALSE(movies.empty());
  auto list = [](const std::vector<std::string>& listArgs) {
    std::vector<std::string> argv = {"ffmpeg"};
    argv.insert(argv.end(), listArgs.begin(), listArgs.end());
    return RunProgram(argv).output;
  };
  ExpectTwinsPlannedAlike(
      movies, [](const std::string& file) { return (kClips / fs::u8path(file)).u8string(); }, "/nowhere/out",
      [](const transcoder::TCommandLine& command) {
        std::vector<std::string> frontArgs;
        for (size_t i = 1; i < command.args.size(); ++i) frontArgs.push_back(Utf16ToUtf8(command.args[i]));
        return frontArgs;
      },
      list);
}

}  // namespace
}  // namespace fronttest
