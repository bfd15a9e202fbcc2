// The movies whose metadata imitates FFmpeg's report (metadata_clips.py makes
// them) as the program reads what the front relays of them, the same on
// Linux and Windows: the probe gives the movie's own duration and bitrate,
// the conversion's reports its own times, and the front plans the same
// conversion as for the twin movie without that metadata.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "front/ffmpeg_plan.h"
#include "job/flickwright_form.h"
#include "job/formats.h"
#include "job/parsing.h"

namespace fronttest {

// A movie of clips/movies.txt, written by metadata_clips.py.
struct MetadataMovie {
  std::string file;  // UTF-8, in the clips folder
  std::string writer;
  std::string twin;       // the same streams without that metadata
  uint32_t duration = 0;  // its own, as FFmpeg's Duration line gives it, whole seconds
  std::string bitrate;    // its own, kb/s
  // A name with line breaks prints lines that cannot be told from FFmpeg's:
  // the probe reports nothing for it, never the fake, and the front converts
  // nothing of a movie whose listing it cannot read.
  bool lineBreaking = false;
};

inline std::vector<MetadataMovie> ReadMetadataMovies(const std::filesystem::path& clips) {
  std::vector<MetadataMovie> movies;
  std::ifstream in(clips / "movies.txt", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    MetadataMovie m;
    std::string duration, lineBreaking;
    std::getline(fields, m.file, '\t');
    std::getline(fields, m.writer, '\t');
    std::getline(fields, m.twin, '\t');
    std::getline(fields, duration, '\t');
    std::getline(fields, m.bitrate, '\t');
    std::getline(fields, lineBreaking, '\t');
    m.duration = static_cast<uint32_t>(std::stoul(duration));
    m.lineBreaking = lineBreaking == "1";
    movies.push_back(m);
  }
  return movies;
}

// The probe's text as the program reads it: its own duration and bitrate, or
// for a movie whose names break lines, none.
inline void ExpectOwnProbe(const std::string& text, const MetadataMovie& movie) {
  const Text t = Utf8ToUtf16(text);
  const uint32_t duration = ParseDuration(t, kInvariantFormat);
  const std::string bitrate = Utf16ToUtf8(ParseBitrate(t));
  if (movie.lineBreaking) {
    EXPECT_EQ(duration, 0u) << text;
    EXPECT_EQ(bitrate, "") << text;
  } else {
    EXPECT_EQ(duration, movie.duration) << text;
    EXPECT_EQ(bitrate, movie.bitrate) << text;
  }
}

// A conversion the front refused: not zero, its own line last, no file.
inline void ExpectRefused(int exitCode, const std::string& text, const std::filesystem::path& output) {
  EXPECT_NE(exitCode, 0) << text;
  EXPECT_NE(text.find("imitates FFmpeg's listing of the movie"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(output)) << text;
}

// The refusal's plan: nothing for FFmpeg to run.
inline void ExpectRefusedPlan(const front::FfmpegRun& run) {
  ASSERT_TRUE(run.refusal.has_value());
  EXPECT_NE(run.refusal->find("imitates FFmpeg's listing"), std::string::npos) << *run.refusal;
  EXPECT_TRUE(run.args.empty());
}

// A console text cut into the pieces a tick could read: each report ends at a
// carriage return or line feed.
inline std::vector<std::string> Reports(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    current += c;
    if (c == '\r' || c == '\n') {
      out.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// The conversion's times as the program reads them, a report at a time: the
// movie's own, rising to its end, the bar with them.
inline void ExpectOwnTimes(const std::string& text, const MetadataMovie& movie) {
  std::vector<long double> times;
  std::vector<int32_t> positions;
  for (const std::string& report : Reports(text)) {
    const Text t = Utf8ToUtf16(report);
    if (const std::optional<Text> time = TextBetween(t, u"time=", u"bitrate=")) {
      times.push_back(TryTextToFloat(*time, kInvariantFormat).value_or(-1));
    }
    if (auto position = ParseProgress(t, movie.duration, 0, 100, kInvariantFormat)) positions.push_back(*position);
  }
  ASSERT_FALSE(times.empty()) << text;
  for (long double time : times) {
    EXPECT_TRUE(time >= -1 && time <= movie.duration + 0.5L) << static_cast<double>(time) << "\n" << text;
  }
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << text;
  ASSERT_FALSE(positions.empty()) << text;
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
  EXPECT_GE(positions.back(), 95) << text;
}

// FFmpeg's arguments the front plans for the program's conversion `frontArgs`
// (after the tool's own name) with the real listing `list` gives, the source
// and output named by their roles so that two movies' plans compare.
inline front::FfmpegRun Planned(const std::vector<std::string>& frontArgs,
                                const std::function<std::string(const std::vector<std::string>& listArgs)>& list) {
  return front::PlanFfmpegRun(frontArgs, [&](const std::vector<std::string>& listArgs, front::StreamListing& listing) {
    listing.Feed(list(listArgs));
  });
}

inline std::vector<std::string> PlannedArgs(
    const std::vector<std::string>& frontArgs, const std::string& source, const std::string& output,
    const std::function<std::string(const std::vector<std::string>& listArgs)>& list) {
  std::vector<std::string> args = Planned(frontArgs, list).args;
  for (std::string& arg : args) {
    if (arg == source) arg = "SOURCE";
    if (arg == output) arg = "OUTPUT";
  }
  return args;
}

// The front plans the same conversion of each movie as of its twin without
// that metadata, into MPEG4 and into NTSC DVD; a movie whose names print
// lines of their own is refused and nothing is planned. `sourceOf(file)` is a
// clip's path as the platform names it, `output` an output path without its
// suffix, `frontArgsOf(command)` the front's arguments of the program's
// command line (after the tool's own name).
inline void ExpectTwinsPlannedAlike(
    const std::vector<MetadataMovie>& movies, const std::function<std::string(const std::string& file)>& sourceOf,
    const std::string& output, const std::function<std::vector<std::string>(const transcoder::TCommandLine&)>& frontArgsOf,
    const std::function<std::string(const std::vector<std::string>& listArgs)>& list) {
  for (const MetadataMovie& movie : movies) {
    for (int format : {0, 3}) {
      SCOPED_TRACE(movie.file + ", format " + std::to_string(format));
      std::vector<std::vector<std::string>> plans;
      for (const std::string& file : {movie.file, movie.twin}) {
        const std::string source = sourceOf(file);
        const std::string target = output + Utf16ToUtf8(OutputSuffix(format));
        const std::vector<std::string> frontArgs = frontArgsOf(
            BuildCommandLine(u"Flickwright.dll", Utf8ToUtf16(source), Utf8ToUtf16(target), jpConvert, format, u"2000"));
        if (movie.lineBreaking && file == movie.file) {
          ExpectRefusedPlan(Planned(frontArgs, list));
          continue;
        }
        plans.push_back(PlannedArgs(frontArgs, source, target, list));
      }
      if (!movie.lineBreaking) {
        EXPECT_EQ(plans[0], plans[1]);
      }
    }
  }
}

}  // namespace fronttest
