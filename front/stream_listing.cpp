// Reads FFmpeg's listing of a source's streams (see stream_listing.h).
#include "front/stream_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace front {
namespace {

// How a stream's line starts in every FFmpeg since 4, and where it says
// what the stream is.
constexpr std::string_view kStreamMark = "Stream #0:";
constexpr std::string_view kVideoMark = ": Video: ";
constexpr std::string_view kAudioMark = ": Audio: ";

// Longer than any stream line FFmpeg writes (codec, profile, tag, pixel
// format with its colour details, size, aspects, rates).
constexpr size_t kLongestLine = 1024;

// Reads a number of at most 7 digits at the start of `text`.
bool ReadCount(std::string_view text, size_t& at, int& value) {
  const size_t from = at;
  value = 0;
  while (at < text.size() && at - from < 7 && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > from && (at == text.size() || text[at] < '0' || text[at] > '9');
}

// The number (with a sign and decimals) that starts `text`.
bool ReadNumber(std::string_view text, double& value) {
  const std::string number(text.substr(0, text.find(' ')));
  if (number.empty() || number.size() > 32) return false;
  char* end = nullptr;
  // strtod reads the C locale's '.', which is FFmpeg's.
  const double read = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// The top-level items of a stream line after ": Video: ", split at ", "
// outside parentheses: the codec, the pixel format with its details, the
// size, the rates...
std::vector<std::string_view> StreamItems(std::string_view line) {
  std::vector<std::string_view> items;
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '(' || line[i] == '[') ++depth;
    if ((line[i] == ')' || line[i] == ']') && depth > 0) --depth;
    if (depth == 0 && line[i] == ',' && i + 1 < line.size() && line[i + 1] == ' ') {
      items.push_back(line.substr(from, i - from));
      from = i + 2;
    }
  }
  items.push_back(line.substr(from));
  return items;
}

bool IsRgbFormat(std::string_view format) {
  for (std::string_view rgb : {"rgb", "bgr", "argb", "abgr", "rgba", "bgra", "gbr", "0rgb", "rgb0", "0bgr", "bgr0"}) {
    if (format.rfind(rgb, 0) == 0) return true;
  }
  return false;
}

// The codec's name and its tag in the file, from the first item of a
// stream's line: "aac (LC) (mp4a / 0x6134706D)", "none (apac / 0x63617061)".
void ReadCodec(std::string_view item, std::string& codec, std::string& tag) {
  codec = std::string(item.substr(0, item.find(' ')));
  const size_t hex = item.rfind(" / 0x");
  const size_t open = hex == std::string_view::npos ? hex : item.rfind('(', hex);
  if (open != std::string_view::npos) tag = std::string(item.substr(open + 1, hex - open - 1));
}

// "yuv420p10le(10 bpc, tv, bt2020nc/bt2020/arib-std-b67, progressive)": the
// format, then in parentheses the bits per sample where fewer than the
// format holds, the range, the colour (one name where matrix, primaries and
// transfer agree) and the field order, each only where known.
void ReadPixelFormat(std::string_view item, SourceVideo& picture) {
  const size_t open = item.find('(');
  const std::string_view format = item.substr(0, open);
  SourceColour& colour = picture.colour;
  colour.rgb = IsRgbFormat(format);
  colour.fullRange = format.rfind("yuvj", 0) == 0;
  for (int depth : {16, 14, 12, 10, 9}) {
    const std::string p = "p" + std::to_string(depth);
    if (format.find(p) != std::string_view::npos) {
      colour.bitDepth = depth;
      break;
    }
  }
  if (open == std::string_view::npos || item.back() != ')') return;
  std::string_view details = item.substr(open + 1, item.size() - open - 2);
  auto known = [](std::string_view name) {
    return name == "unknown" || name == "reserved" ? std::string() : std::string(name);
  };
  while (!details.empty()) {
    const size_t comma = details.find(", ");
    const std::string_view d = details.substr(0, comma);
    details = comma == std::string_view::npos ? std::string_view() : details.substr(comma + 2);
    int bits = 0;
    size_t at = 0;
    if (ReadCount(d, at, bits) && d.substr(at) == " bpc") {
      colour.bitDepth = bits;
    } else if (d == "tv" || d == "pc") {
      colour.fullRange = colour.fullRange || d == "pc";
      if (d == "tv") colour.fullRange = false;
    } else if (d == "progressive") {
      picture.fields = FieldOrder::kProgressive;
    } else if (d == "top first" || d == "top coded first (swapped)") {
      // The "swapped" orders are what QuickTime's field atom says of
      // interleaved frames (detail 9 and 14), and what FFmpeg itself writes
      // for top-first and bottom-first frames: the field named is the one
      // shown first.
      picture.fields = FieldOrder::kTopFirst;
    } else if (d == "bottom first" || d == "bottom coded first (swapped)") {
      picture.fields = FieldOrder::kBottomFirst;
    } else if (d.find(' ') == std::string_view::npos) {
      const size_t slash = d.find('/');
      if (slash == std::string_view::npos) {
        colour.matrix = colour.primaries = colour.transfer = known(d);
      } else {
        const size_t second = d.find('/', slash + 1);
        if (second == std::string_view::npos) continue;
        colour.matrix = known(d.substr(0, slash));
        colour.primaries = known(d.substr(slash + 1, second - slash - 1));
        colour.transfer = known(d.substr(second + 1));
      }
    }
  }
}

// The size ("1920x1080") and pixel aspect ("[SAR 32:27 DAR 16:9]", or
// "SAR 32:27" alone) of a video stream's line, from ": Video: " on. The
// codec's tag ("(avc1 / 0x31637661)") is no size: it ends with ')' and its
// width is 0.
void ReadVideoLine(std::string_view line, SourceVideo& picture) {
  const std::vector<std::string_view> items = StreamItems(line.substr(std::min(line.size(), kVideoMark.size())));
  ReadCodec(items[0], picture.codec, picture.tag);
  // FFmpeg writes "none" where no decoder gave a pixel format.
  picture.formatGiven = items.size() > 1 && items[1].substr(0, items[1].find('(')) != "none";
  if (items.size() > 1) ReadPixelFormat(items[1], picture);
  for (std::string_view item : items) {
    const size_t fps = item.find(" fps");
    if (fps != std::string_view::npos && fps + 4 == item.size()) {
      double rate = 0;
      if (ReadNumber(item.substr(0, fps), rate)) picture.frameRate = ListedRate(rate);
    }
  }
  size_t sizeEnd = std::string_view::npos;
  for (size_t i = 1; i < line.size() && sizeEnd == std::string_view::npos; ++i) {
    if (line[i - 1] != ' ' || line[i] < '0' || line[i] > '9') continue;
    size_t at = i;
    int w = 0, h = 0;
    if (!ReadCount(line, at, w) || at >= line.size() || line[at] != 'x') continue;
    ++at;
    if (!ReadCount(line, at, h)) continue;
    if (at < line.size() && line[at] != ',' && line[at] != ' ') continue;
    if (w <= 0 || h <= 0 || w > kLargestPictureSide || h > kLargestPictureSide) continue;
    picture.width = w;
    picture.height = h;
    sizeEnd = at;
  }
  if (sizeEnd == std::string_view::npos) return;
  const size_t sarAt = line.find("SAR ", sizeEnd);
  if (sarAt == std::string_view::npos) return;
  size_t at = sarAt + 4;
  int num = 0, den = 0;
  if (!ReadCount(line, at, num) || at >= line.size() || line[at] != ':') return;
  ++at;
  if (!ReadCount(line, at, den)) return;
  if (num > 0 && den > 0) picture.sar = {num, den};
}

// "Stream #0:1[0x2](und): Audio: ...": the stream's number.
int StreamIndex(std::string_view line) {
  size_t at = kStreamMark.size();
  int index = 0;
  return ReadCount(line, at, index) ? index : -1;
}

// A stream's dispositions follow its parameters: "... 128 kb/s (default)".
bool IsDefault(std::string_view line) { return line.find(" (default)") != std::string_view::npos; }

// FFmpeg's names of sample formats ("s32 (24 bit)" for 24-bit PCM).
bool IsSampleFormat(std::string_view item) {
  const std::string_view name = item.substr(0, item.find(' '));
  for (std::string_view format :
       {"u8", "s16", "s32", "s64", "flt", "dbl", "u8p", "s16p", "s32p", "s64p", "fltp", "dblp"}) {
    if (name == format) return true;
  }
  return false;
}

// "aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s": the
// channel layout follows the sample rate, and the sample format follows the
// layout where a decoder gave one.
SourceAudio ReadAudioLine(int index, std::string_view line) {
  SourceAudio audio;
  audio.index = index;
  const std::vector<std::string_view> items = StreamItems(line.substr(line.find(kAudioMark) + kAudioMark.size()));
  ReadCodec(items[0], audio.codec, audio.tag);
  for (size_t i = 1; i + 1 < items.size(); ++i) {
    const std::string_view hz = items[i];
    if (hz.size() > 3 && hz.compare(hz.size() - 3, 3, " Hz") == 0) {
      audio.layout = std::string(items[i + 1]);
      audio.formatGiven = i + 2 < items.size() && IsSampleFormat(items[i + 2]);
      break;
    }
  }
  audio.isDefault = IsDefault(line);
  return audio;
}

// "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Skipped opening external
// track: stream 0, alias: ...": a warning of FFmpeg's about stream N.
// Warnings start with the log's context in brackets, so a metadata value
// (indented) cannot pose as one.
std::optional<int> StreamWarned(std::string_view line, std::string_view warning) {
  if (line.empty() || line[0] != '[') return std::nullopt;
  const size_t at = line.find(warning);
  if (at == std::string_view::npos) return std::nullopt;
  size_t from = at + warning.size();
  int index = 0;
  if (!ReadCount(line, from, index)) return std::nullopt;
  return index;
}

// "  Duration: 00:03:25.04, start: 0.000000, bitrate: 794 kb/s".
double ReadDuration(std::string_view line) {
  int h = 0, m = 0, s = 0, cs = 0;
  size_t at = 0;
  if (!ReadCount(line, at, h) || line.substr(at, 1) != ":") return 0;
  ++at;
  if (!ReadCount(line, at, m) || line.substr(at, 1) != ":") return 0;
  ++at;
  if (!ReadCount(line, at, s) || line.substr(at, 1) != ".") return 0;
  ++at;
  if (!ReadCount(line, at, cs)) return 0;
  return h * 3600.0 + m * 60.0 + s + cs / 100.0;
}

}  // namespace

void StreamListing::Feed(std::string_view piece) {
  for (char c : piece) {
    if (c == '\n' || c == '\r') {
      Line();
    } else if (line_.size() < kLongestLine) {
      // The start of a line is all that is read; a long metadata value
      // costs nothing.
      line_ += c;
    }
  }
}

void StreamListing::End() {
  Line();
  // FFmpeg says it could not find a stream's parameters when its decoder
  // gave none; a stream without a format and without that warning had no
  // decoder to give one.
  auto decodable = [&](const std::string& codec, bool formatGiven, int index) {
    return codec != "none" && (formatGiven || triedToDecode_.count(index) > 0);
  };
  auto external = [&](int index) { return externalTracks_.count(index) > 0; };
  if (movie_.video) {
    movie_.video->decoder = decodable(movie_.video->codec, movie_.video->formatGiven, movie_.video->index);
    movie_.video->external = external(movie_.video->index);
  }
  for (SourceAudio& audio : movie_.audio) {
    audio.decoder = decodable(audio.codec, audio.formatGiven, audio.index);
    audio.external = external(audio.index);
  }
  // The warning stops the opening of the movie, so nothing of it is listed.
  movie_.unreadCompressedHeader = withoutZlib_ && movie_.streams == 0;
}

void StreamListing::Line() {
  std::string_view line = line_;
  const size_t start = line.find_first_not_of(' ');
  // Nothing on it: what lies between a carriage return and its line feed.
  if (start == std::string_view::npos) {
    line_.clear();
    return;
  }
  line = line.substr(start);
  // A movie's metadata is what FFmpeg indents under a "Metadata:" line:
  // names and values that may hold any text, FFmpeg's words included. A
  // value's line breaks start lines of their own as deep; the block ends at
  // the first line no deeper than "Metadata:". None of it is read.
  if (metadataIndent_ && start > *metadataIndent_) {
    line_.clear();
    return;
  }
  metadataIndent_.reset();
  if (line == "Metadata:") metadataIndent_ = start;
  // "  Stream #0:1[0x2](und): Audio: aac ..." in every FFmpeg since 4. A
  // file name is on a line of its own, which never starts with "Stream #0:",
  // so it cannot pose as a stream.
  if (const std::optional<int> index = StreamWarned(line, "Could not find codec parameters for stream ")) {
    // "... (Audio: aac ...): unspecified sample format": FFmpeg had a
    // decoder but it gave nothing yet; an unknown codec has none.
    if (line.find("): unknown codec") == std::string_view::npos) triedToDecode_.insert(*index);
  } else if (const std::optional<int> index = StreamWarned(line, "Skipped opening external track: stream ")) {
    externalTracks_.insert(*index);
  } else if (line[0] == '[' && line.find("] this file requires zlib support compiled in") != std::string_view::npos) {
    // "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x...] this file requires zlib support
    // compiled in": a compressed movie header (cmov) read by an FFmpeg
    // without zlib, which then fails to open the movie ("Function not
    // implemented").
    withoutZlib_ = true;
  } else if (line.rfind("Program ", 0) == 0) {
    programs_ = true;
  } else if (line.rfind("Duration: ", 0) == 0) {
    // One Duration line for the one input: a second one, before or after,
    // was written by a name in the movie's metadata.
    if (++durationLines_ > 1) movie_.imitated = true;
    if (movie_.duration == 0 && movie_.streams == 0) movie_.duration = ReadDuration(line.substr(10));
  } else if (line.rfind(kStreamMark, 0) == 0 && StreamIndex(line) >= 0) {
    ++movie_.streams;
    inVideo_ = false;
    const int index = StreamIndex(line);
    // (A file of programs lists each program's streams under it, in the
    // program's order.)
    if (index <= lastStream_ && !programs_) movie_.imitated = true;
    lastStream_ = std::max(lastStream_, index);
    // A cover picture is listed as a video stream, but it is no movie.
    const size_t videoAt = line.find(kVideoMark);
    if (videoAt != std::string_view::npos && line.find("(attached pic)") == std::string_view::npos && !movie_.video) {
      movie_.video.emplace();
      movie_.video->index = index;
      inVideo_ = true;
      ReadVideoLine(line.substr(videoAt), *movie_.video);
    }
    if (line.find(kAudioMark) != std::string_view::npos) movie_.audio.push_back(ReadAudioLine(index, line));
  } else if (line.rfind("Stream", 0) == 0 || line.rfind("Input #", 0) == 0 || line.rfind("Output #", 0) == 0) {
    inVideo_ = false;
  } else if (inVideo_) {
    ReadSideData(line);
  }
  line_.clear();
}

void StreamListing::ReadSideData(std::string_view line) {
  // The stream's side data: "displaymatrix: rotation of -90.00 degrees"
  // (FFmpeg 4.1 to 6), "Display Matrix: rotation of -90.00 degrees" (7).
  for (std::string_view form : {"displaymatrix: rotation of ", "Display Matrix: rotation of "}) {
    if (!rotationSeen_ && line.rfind(form, 0) == 0) {
      rotationSeen_ = ReadNumber(line.substr(form.size()), movie_.video->rotation);
    }
  }
  // HDR light levels as a container (mdcv, clli boxes) gives them; what a
  // phone writes into the video stream itself is not listed.
  SourceColour& colour = movie_.video->colour;
  double value = 0;
  if (line.rfind("Mastering Display Metadata, ", 0) == 0) {
    const size_t at = line.find("max_luminance=");
    if (at != std::string_view::npos && ReadNumber(line.substr(at + 14), value) && value > 0) {
      colour.masteringPeak = value;
    }
  } else if (line.rfind("Content Light Level Metadata, ", 0) == 0) {
    const size_t at = line.find("MaxCLL=");
    const std::string_view rest = at == std::string_view::npos ? std::string_view() : line.substr(at + 7);
    if (ReadNumber(rest.substr(0, rest.find(',')), value) && value > 0) colour.contentLightMax = value;
  } else if (line.rfind("DOVI configuration record: ", 0) == 0) {
    const size_t at = line.find("profile: ");
    const std::string_view rest = at == std::string_view::npos ? std::string_view() : line.substr(at + 9);
    if (ReadNumber(rest.substr(0, rest.find(',')), value) && value > 0 && value < 100) {
      colour.dolbyVisionProfile = static_cast<int>(value);
    }
  }
}

}  // namespace front
