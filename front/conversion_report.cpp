// Reading what a conversion made (see conversion_report.h).
#include "front/conversion_report.h"

namespace front {
namespace {

// Longer than any report or statistics line FFmpeg writes.
constexpr size_t kLongestLine = 512;

// The whole number after `key` in `line` (spaces before it skipped), if any.
std::optional<long> NumberAfter(std::string_view line, std::string_view key) {
  const size_t at = line.rfind(key);
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + key.size();
  while (i < line.size() && line[i] == ' ') ++i;
  long value = 0;
  const size_t from = i;
  while (i < line.size() && i - from < 12 && line[i] >= '0' && line[i] <= '9') value = value * 10 + (line[i++] - '0');
  if (i == from) return std::nullopt;
  return value;
}

}  // namespace

void ConversionReport::Feed(std::string_view piece) {
  for (char c : piece) {
    if (c == '\n' || c == '\r') {
      Line();
    } else if (line_.size() < kLongestLine) {
      line_ += c;
    }
  }
}

void ConversionReport::End() { Line(); }

void ConversionReport::Line() {
  const std::string_view line = line_;
  // "frame=   60 fps=0.0 q=2.0 Lsize=  143kB time=00:00:02.02 ...": a
  // progress report begins so in every FFmpeg since 4.
  if (line.rfind("frame=", 0) == 0) {
    if (const std::optional<long> frames = NumberAfter(line, "frame=")) frames_ = frames;
  }
  // "video:123kB audio:17kB subtitle:0kB other streams:0kB global
  // headers:0kB muxing overhead: 2.2%", after a "[out#0/mp4 @ 0x...] " in 7.
  // "Error while decoding stream #0:1: Invalid data found when processing
  // input" (4.1 to 6); "[vist#0:0/h264 @ 0x5631b2d4a2c0] Error submitting
  // packet to decoder: ..." or "... Decoding error: ..." (7).
  for (const std::string_view mark :
       {std::string_view("Error while decoding stream #0:"), std::string_view("ist#0:")}) {
    const size_t at = line.find(mark);
    if (at == std::string_view::npos) continue;
    if (mark[0] == 'i' && line.find("decod", at) == std::string_view::npos) continue;
    if (const std::optional<long> index = NumberAfter(line.substr(at, mark.size() + 8), mark)) {
      if (*index < 1000) decodeFailed_.insert(static_cast<int>(*index));
    }
  }
  // "Decoder (codec png) not found for input stream #0:0" (4.1 to 6.0);
  // "[vist#0:0/png @ 0x5c3d7075700] Decoding requested, but no decoder found
  // for: png" (7).
  constexpr std::string_view kNotFound = " not found for input stream #0:";
  const size_t notFound = line.find(kNotFound);
  if (notFound != std::string_view::npos && line.rfind("Decoder (codec ", notFound) != std::string_view::npos) {
    if (const std::optional<long> index = NumberAfter(line.substr(notFound, kNotFound.size() + 8), "#0:")) {
      if (*index < 1000) noDecoder_.insert(static_cast<int>(*index));
    }
  }
  const size_t stream = line.find("ist#0:");
  if (stream != std::string_view::npos && line.find("but no decoder found for", stream) != std::string_view::npos) {
    if (const std::optional<long> index = NumberAfter(line.substr(stream, 6 + 8), "ist#0:")) {
      if (*index < 1000) noDecoder_.insert(static_cast<int>(*index));
    }
  }
  const size_t stats = line.find("video:");
  if (stats != std::string_view::npos && line.find(" audio:", stats) != std::string_view::npos &&
      line.find("muxing overhead", stats) != std::string_view::npos) {
    video_ = NumberAfter(line.substr(stats, 6 + 14), "video:");
    audio_ = NumberAfter(line.substr(line.find(" audio:", stats)), " audio:");
  }
  line_.clear();
}

std::optional<std::string> Shortfall(const ExpectedOutput& expected, const ConversionReport& report, int exitCode) {
  if (!expected.video.empty() && report.NoDecoder(expected.videoIndex)) {
    return expected.source + ": FFmpeg has no decoder for its video (" + expected.video + "): nothing was converted.";
  }
  if (!expected.audio.empty() && report.NoDecoder(expected.audioIndex)) {
    return expected.source + ": FFmpeg has no decoder for its sound (" + expected.audio + "): nothing was converted.";
  }
  const bool noPicture = exitCode == 0 ? report.Frames() == 0L && report.VideoKilobytes() == 0L
                                       : report.Frames().value_or(0) == 0 && report.DecodeFailed(expected.videoIndex);
  if (!expected.video.empty() && noPicture) {
    return expected.source + ": FFmpeg decoded no picture from its video (" + expected.video +
           "): it cannot be converted.";
  }
  if (exitCode == 0 && !expected.audio.empty() && expected.movieSeconds >= 1 && report.AudioKilobytes() == 0L) {
    return expected.source + ": FFmpeg decoded no sound from it (" + expected.audio + "): it cannot be converted.";
  }
  return std::nullopt;
}

}  // namespace front
