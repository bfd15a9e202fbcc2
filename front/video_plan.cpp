// Planning the conversion's video (see video_plan.h).
#include "front/video_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "front/rate_plan.h"

namespace front {
namespace {

// A colour as tags give it: matrix, primaries, transfer (FFmpeg's names).
struct Colour {
  const char* matrix;
  const char* primaries;
  const char* transfer;
};

constexpr Colour kBt709{"bt709", "bt709", "bt709"};
constexpr Colour kNtsc{"smpte170m", "smpte170m", "smpte170m"};
// PAL's transfer is the same curve as NTSC's; its own tag (bt470bg, a pure
// gamma of 2.8) would make the players that follow tags show it too dark.
constexpr Colour kPal{"bt470bg", "bt470bg", "smpte170m"};

// FFmpeg's names of what zimg converts, with the value zscale takes for each
// (FFmpeg 5.1 misspells SMPTE 240M's matrix, so it goes by number).
struct Name {
  std::string_view ffmpeg;
  const char* zscale;
};

constexpr Name kMatrices[] = {{"bt709", "bt709"},     {"smpte170m", "smpte170m"},
                              {"bt470bg", "bt470bg"}, {"bt2020nc", "bt2020nc"},
                              {"bt2020c", "bt2020c"}, {"fcc", "fcc"},
                              {"smpte240m", "7"},     {"gbr", "gbr"}};
constexpr Name kTransfers[] = {{"bt709", "bt709"},         {"smpte170m", "smpte170m"},       {"bt2020-10", "bt2020-10"},
                               {"bt2020-12", "bt2020-12"}, {"iec61966-2-1", "iec61966-2-1"}, {"linear", "linear"},
                               {"smpte2084", "smpte2084"}, {"arib-std-b67", "arib-std-b67"}};
// Primaries wider than BT.709's, which need converting in linear light. The
// SD primaries (SMPTE 170M, EBU) are so close to BT.709's that no player
// converts between them, so neither does the front.
constexpr Name kWidePrimaries[] = {{"bt2020", "bt2020"}, {"smpte431", "smpte431"}, {"smpte432", "smpte432"}};

template <size_t N>
const char* Find(const Name (&names)[N], std::string_view ffmpeg) {
  for (const Name& n : names) {
    if (n.ffmpeg == ffmpeg) return n.zscale;
  }
  return nullptr;
}

bool IsBt601(std::string_view matrix) { return matrix == "smpte170m" || matrix == "bt470bg"; }

// The source's colour as the front converts from it.
struct SourceReading {
  std::string_view matrix;     // one of kMatrices
  const char* wide = nullptr;  // wide primaries (zscale's name), else nullptr
  const char* transfer;        // zscale's name
  bool fullRange = false;
  bool hdr = false;
  bool hlg = false;
};

SourceReading ReadSource(const SourceVideo& source) {
  const SourceColour& c = source.colour;
  SourceReading r;
  if (c.rgb) {
    r.matrix = "gbr";
  } else if (Find(kMatrices, c.matrix)) {
    r.matrix = c.matrix;
  } else {
    // What players do with an untagged picture.
    r.matrix = source.height > 576 ? "bt709" : "smpte170m";
  }
  r.fullRange = c.fullRange || c.rgb;
  r.hlg = c.transfer == "arib-std-b67";
  r.hdr = r.hlg || c.transfer == "smpte2084";
  const char* transfer = Find(kTransfers, c.transfer);
  r.transfer = transfer ? transfer : "bt709";
  r.wide = Find(kWidePrimaries, c.primaries);
  // BT.2020's matrix (or HDR) without primaries given means BT.2020's.
  if (!r.wide && c.primaries.empty() && (r.matrix.rfind("bt2020", 0) == 0 || r.hdr)) r.wide = "bt2020";
  return r;
}

int ShownHeight(const SourceVideo& source) { return QuarterTurn(source.rotation) ? source.width : source.height; }

Colour TargetColour(const SourceVideo& source, const OutputVideo& output) {
  switch (output.kind) {
    case OutputKind::kDvd:
    case OutputKind::kVcd:
      return output.pal ? kPal : kNtsc;
    case OutputKind::kPsp:
      return kNtsc;
    case OutputKind::kSourceSize:
      break;
  }
  if (ShownHeight(source) > 576) return kBt709;
  return source.colour.matrix == "bt470bg" ? kPal : kNtsc;
}

// True when the source's pixels are not already what `target` says.
bool NeedsConversion(const SourceReading& s, const Colour& target) {
  if (s.hdr || s.wide || s.fullRange) return true;
  const std::string_view to = target.matrix;
  if (s.matrix == to) return false;
  return !(IsBt601(s.matrix) && IsBt601(to));
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The HDR peak over reference white: the content's brightest pixel where
// the stream says it, else the mastering display's peak, else the fallback.
// HLG is relative to its display: zimg maps it to its nominal 1000 cd/m2.
double PeakOverWhite(const SourceVideo& source, const SourceReading& s) {
  double peak = kFallbackPeak;
  if (!s.hlg) {
    const SourceColour& c = source.colour;
    if (c.contentLightMax > 0) {
      peak = c.contentLightMax;
    } else if (c.masteringPeak > 0) {
      peak = c.masteringPeak;
    }
    peak = std::min(peak, 10000.0);
  }
  return std::max(peak / kReferenceWhite, 1.0);
}

// The knee of the tone curve, in linear light over SDR white: below it the
// picture is left as it is (skin, mid-tones, SDR white's neighbours); above
// it, up to the peak, highlights are rolled off smoothly into what is left.
constexpr const char* kKnee = "0.6";

// The colour conversion, with the picture scaled to `size` on the way when
// given ("w=..:h=..:"). The frames then say what they hold, so that every
// filter after it and the encoder read the same description as the tags.
std::string ColourFilter(const SourceVideo& source, const SourceReading& s, const Colour& target,
                         const std::string& size) {
  const std::string in = std::string("min=") + Find(kMatrices, s.matrix) + ":rin=" + (s.fullRange ? "pc" : "tv");
  const std::string out = std::string("m=") + target.matrix + ":t=" + target.transfer + ":r=tv";
  const std::string described = std::string(",format=yuv420p,setparams=range=tv:color_primaries=") + target.primaries +
                                ":color_trc=" + target.transfer + ":colorspace=" + target.matrix;
  if (s.hdr) {
    // HDR said to be in BT.709's primaries (some cameras' HLG) has none to
    // convert.
    const char* primaries = s.wide ? s.wide : "bt709";
    return "zscale=" + size + in + ":tin=" + s.transfer + ":pin=" + primaries +
           ":t=linear:npl=" + Number(kReferenceWhite) + ":p=bt709,format=gbrpf32le,tonemap=mobius:param=" + kKnee +
           ":desat=0:peak=" + Number(PeakOverWhite(source, s)) +
           ",zscale=min=gbr:tin=linear:pin=bt709:npl=" + Number(kReferenceWhite) + ":" + out + described;
  }
  if (s.wide)
    return "zscale=" + size + in + ":tin=" + s.transfer + ":pin=" + s.wide + ":" + out + ":p=bt709" + described;
  return "zscale=" + size + in + ":m=" + target.matrix + ":r=tv" + described;
}

std::string Joined(const std::vector<std::string>& filters) {
  std::string joined;
  for (const std::string& f : filters) joined += (joined.empty() ? "" : ",") + f;
  return joined;
}

// The rate change at the head of the chain: each output frame the source
// frame nearest its time, from the movie's start on (a late picture's first
// frame repeated until it starts); then the last frame held to the movie's
// end, and nothing after it.
std::vector<std::string> RateFilters(Rational rate, double movieSeconds) {
  std::vector<std::string> filters = {"fps=" + RationalText(rate) + ":start_time=0"};
  if (movieSeconds > 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", movieSeconds);
    filters.push_back(std::string("tpad=stop_mode=clone:stop_duration=") + seconds);
    filters.push_back(std::string("trim=end=") + seconds);
  }
  return filters;
}

}  // namespace

FieldOrder ShownFieldOrder(const SourceVideo& source) {
  // DV is interlaced bottom field first by its format (IEC 61834), even
  // where a container says progressive or nothing.
  if (source.codec == "dvvideo") {
    return source.fields == FieldOrder::kTopFirst ? FieldOrder::kTopFirst : FieldOrder::kBottomFirst;
  }
  return source.fields;
}

VideoPlan PlanVideo(const SourceMovie& movie, const OutputVideo& output) {
  VideoPlan plan;
  if (!movie.video) return plan;
  const SourceVideo& source = *movie.video;
  plan.stream = source.index;
  if (source.width <= 0 || source.height <= 0) return plan;

  const FieldOrder fields = ShownFieldOrder(source);
  const bool interlaced = fields != FieldOrder::kProgressive;
  const std::string parity = fields == FieldOrder::kTopFirst ? "tff" : "bff";
  const SourceReading reading = ReadSource(source);
  const Colour target = TargetColour(source, output);
  const bool convert = NeedsConversion(reading, target);
  const bool dvdFields = interlaced && output.kind == OutputKind::kDvd;
  const Rational rate = PlanRate(source, output);
  std::optional<PictureFit> fit;
  if (output.frame) fit = FitPicture(source, *output.frame);
  if (fit && dvdFields) fit = FieldFit(*fit, *output.frame);
  // The MPEG-4 formats' own size, where the picture's is not one.
  std::optional<PictureSize> size;
  Rational sar;
  if (output.kind == OutputKind::kSourceSize) {
    const bool turned = QuarterTurn(source.rotation);
    const PictureSize upright =
        turned ? PictureSize{source.height, source.width} : PictureSize{source.width, source.height};
    if (!(Mpeg4Size(upright) == upright)) size = Mpeg4Size(upright);
    // FFmpeg's rotation turns the pixels' shape with the picture.
    sar = source.sar.Given() ? source.sar : Rational{1, 1};
    if (turned) sar = {sar.den, sar.num};
  }

  // The picture itself, drawn at its place in the frame: `lines` 2 draws
  // one field.
  auto picture = [&](std::vector<std::string>& chain, int lines) {
    std::string dimensions;
    if (fit) {
      dimensions = "w=" + std::to_string(fit->pictureWidth) + ":h=" + std::to_string(fit->pictureHeight / lines) + ":";
    } else if (size) {
      dimensions = "w=" + std::to_string(size->width) + ":h=" + std::to_string(size->height) + ":";
    }
    if (convert) {
      chain.push_back(ColourFilter(source, reading, target, dimensions));
    } else if (fit) {
      chain.push_back(ScaleFilter(*fit, lines));
    } else if (size) {
      chain.push_back("scale=" + std::to_string(size->width) + ":" + std::to_string(size->height));
    }
    if (fit) chain.push_back(PadFilter(*fit, *output.frame, lines));
    if (size) chain.push_back("setsar=" + std::to_string(sar.num) + "/" + std::to_string(sar.den));
  };
  auto rateChange = [&](std::vector<std::string>& chain, Rational r) {
    if (!r.Given()) return;
    const std::vector<std::string> filters = RateFilters(r, movie.duration);
    chain.insert(chain.end(), filters.begin(), filters.end());
  };

  std::vector<std::string> chain;
  if (!dvdFields) {
    if (interlaced) chain.push_back("bwdif=mode=send_frame:parity=" + parity + ":deint=all");
    rateChange(chain, rate);
    picture(chain, 1);
  } else {
    const bool sameRate = !source.frameRate.Given() || std::fabs(source.frameRate.Value() / rate.Value() - 1) < 0.01;
    bool topFirst = fields == FieldOrder::kTopFirst;
    if (sameRate) {
      // Each field drawn on its own, then woven again in the same order.
      rateChange(chain, rate);
      chain.push_back("setfield=" + parity);
      chain.push_back("separatefields");
      picture(chain, 2);
      chain.push_back(std::string("weave=first_field=") + (topFirst ? "top" : "bottom"));
    } else {
      // Each field's moment becomes a frame of its own; at twice the DVD's
      // rate, the top field of one frame and the bottom field of the next
      // make each DVD frame.
      chain.push_back("bwdif=mode=send_field:parity=" + parity + ":deint=all");
      rateChange(chain, {rate.num * 2, rate.den});
      picture(chain, 1);
      chain.push_back("setfield=tff");
      chain.push_back("separatefields");
      chain.push_back("select='eq(mod(n,4),0)+eq(mod(n,4),3)'");
      chain.push_back("weave=first_field=top");
      topFirst = true;
    }
    plan.options = {"-flags:v", "+ildct+ilme", "-top", topFirst ? "1" : "0"};
  }
  if (fit) chain.push_back(SarFilter(*fit));

  plan.filter = Joined(chain);
  // The formats whose players assume BT.601 always say so where the stream
  // can; the others say what the pixels became, when they were converted.
  if (convert || output.kind != OutputKind::kSourceSize) {
    plan.options.insert(plan.options.end(), {"-color_primaries", target.primaries, "-color_trc", target.transfer,
                                             "-colorspace", target.matrix, "-color_range", "tv"});
  }
  return plan;
}

}  // namespace front
