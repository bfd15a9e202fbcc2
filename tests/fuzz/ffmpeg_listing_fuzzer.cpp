// The front's readers of FFmpeg's text, the listing of a movie and the
// console of a conversion, on any text cut into any reads, and the plans
// made from what they read. Input (see corpus/ffmpeg_listing_fuzzer/):
//   line 1  the lengths of the reads, used in turn until the text runs out
//   the rest: FFmpeg's text
// What must hold: the cuts change nothing; what is read is within reason
// (stream numbers and sizes not negative, rates and aspects positive where
// given, a length finite); and the plan of any format's conversion of the
// movie is made (refused or written) without fault.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "front/conversion_report.h"
#include "front/ffmpeg_plan.h"
#include "front/stream_listing.h"
#include "fuzz/fuzz_input.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// Feeds `text` to `reader` in pieces of the given lengths, in turn.
template <typename Reader>
void FeedInPieces(Reader& reader, std::string_view text, const std::vector<int64_t>& lengths) {
  size_t turn = 0;
  while (!text.empty()) {
    size_t length = text.size();
    if (!lengths.empty()) {
      const int64_t wanted = lengths[turn++ % lengths.size()];
      length = wanted > 0 ? static_cast<size_t>(std::min<int64_t>(wanted, static_cast<int64_t>(text.size()))) : 1;
    }
    reader.Feed(text.substr(0, length));
    text.remove_prefix(length);
  }
  reader.End();
}

bool RationalSane(front::Rational r) { return r.den > 0 && r.num >= 0; }

bool SameVideo(const front::SourceVideo& a, const front::SourceVideo& b) {
  return a.index == b.index && a.width == b.width && a.height == b.height && a.sar == b.sar &&
         a.rotation == b.rotation && a.codec == b.codec && a.tag == b.tag && a.decoder == b.decoder &&
         a.external == b.external && a.fields == b.fields && a.frameRate == b.frameRate &&
         a.colour.matrix == b.colour.matrix && a.colour.transfer == b.colour.transfer;
}

bool SameMovie(const front::SourceMovie& a, const front::SourceMovie& b) {
  if (a.duration != b.duration || a.streams != b.streams || a.video.has_value() != b.video.has_value()) return false;
  if (a.video && !SameVideo(*a.video, *b.video)) return false;
  if (a.audio.size() != b.audio.size()) return false;
  for (size_t i = 0; i < a.audio.size(); ++i) {
    const front::SourceAudio& x = a.audio[i];
    const front::SourceAudio& y = b.audio[i];
    if (x.index != y.index || x.codec != y.codec || x.tag != y.tag || x.layout != y.layout ||
        x.decoder != y.decoder || x.external != y.external || x.isDefault != y.isDefault) {
      return false;
    }
  }
  return true;
}

// The program's eight conversions of "s.mov".
const std::vector<std::vector<std::string>> kLines = {
    {"-i", "s.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "-acodec", "libfaac", "o.mp4"},
    {"-i", "s.mov", "-y", "-vtag", "DIVX", "-f", "avi", "-vcodec", "mpeg4", "-b", "800k", "o.divx"},
    {"-i", "s.mov", "-y", "-target", "ntsc-dvd", "o.vob"},
    {"-i", "s.mov", "-y", "-target", "pal-dvd", "o.vob"},
    {"-i", "s.mov", "-y", "-target", "ntsc-vcd", "o.vob"},
    {"-i", "s.mov", "-y", "-target", "pal-vcd", "o.vob"},
    {"-i", "s.mov", "-y", "-f", "psp", "-vcodec", "mpeg4", "-s", "480x272", "o.psp.mp4"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::vector<int64_t> lengths = fuzz::Numbers(fuzz::TakeLine(in));

  front::StreamListing whole, cut;
  whole.Feed(in);
  whole.End();
  FeedInPieces(cut, in, lengths);
  Check(SameMovie(whole.Movie(), cut.Movie()), "the cuts change nothing the listing says");

  const front::SourceMovie& movie = whole.Movie();
  Check(std::isfinite(movie.duration) && movie.duration >= 0, "a length is finite, not negative");
  if (movie.video) {
    const front::SourceVideo& v = *movie.video;
    Check(v.index >= 0, "a video stream's number is not negative");
    Check(v.width >= 0 && v.height >= 0 && v.width <= front::kLargestPictureSide &&
              v.height <= front::kLargestPictureSide,
          "a picture's size is within reason");
    Check(RationalSane(v.sar) && RationalSane(v.frameRate), "aspects and rates are not negative");
    Check(std::isfinite(v.rotation), "a rotation is finite");
  }
  for (const front::SourceAudio& a : movie.audio) Check(a.index >= 0, "an audio stream's number is not negative");

  for (const std::vector<std::string>& line : kLines) {
    const front::FfmpegRun run =
        front::PlanFfmpegRun(line, [&](const std::vector<std::string>&, front::StreamListing& listing) {
          listing.Feed(in);
        });
    const bool stopped = run.sourceWithoutPicture || run.refusal;
    Check(stopped == run.args.empty(), "a conversion is run or refused");
    Check(stopped || run.args.back() == line.back(), "the output file comes last");
  }

  front::ConversionReport report, reportCut;
  report.Feed(in);
  report.End();
  FeedInPieces(reportCut, in, lengths);
  Check(report.Frames() == reportCut.Frames() && report.VideoKilobytes() == reportCut.VideoKilobytes() &&
            report.AudioKilobytes() == reportCut.AudioKilobytes(),
        "the cuts change nothing the conversion's report says");
  Check(report.Frames().value_or(0) >= 0 && report.VideoKilobytes().value_or(0) >= 0 &&
            report.AudioKilobytes().value_or(0) >= 0,
        "counts are not negative");
  front::Shortfall({"s.mov", "o.vob", 0, "stream #0:0, h264", "stream #0:1, aac", 4}, report, 0);
  front::Shortfall({"s.mov", "o.vob", 0, "stream #0:0, h264", "", 0}, report, 1);
  return 0;
}
