// The video plan of a conversion: the stream it takes and its one filter
// chain, the source's fields, colour and shape made into what the output's
// players expect, in one place.
//
// Fields. An interlaced source (DV is bottom field first by its format,
// whatever its container says) stays interlaced on a DVD: each field is
// scaled and converted on its own and the two are woven again, coded
// interlaced with the field order flagged; where the DVD's frame rate is not
// the source's, each field becomes a frame of its own first (a motion-adaptive
// deinterlacer at double rate), the rate is changed, and every other field
// is taken again. Every progressive format gets the source deinterlaced, one
// frame per frame, before any scaling. A progressive source is not touched.
//
// Colour. DVD, VCD and PSP players show BT.601 (SMPTE 170M for NTSC and PSP,
// BT.470BG for PAL); the formats that keep the source's size are shown as
// BT.709 above 576 lines and BT.601 at or below; all of them in limited
// range. Untagged sources are read as players read them: BT.709 above 576
// lines, BT.601 at or below. HDR (PQ, HLG) is tone-mapped: linear light,
// BT.2020 primaries to BT.709, reference white (203 cd/m2) to SDR white,
// highlights rolled off by a curve that is linear below its knee. zimg does
// every conversion exactly, once; a source that needs none gets none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/picture_fit.h"
#include "front/source_movie.h"

namespace front {

// What an output format's players expect of its picture.
enum class OutputKind {
  kSourceSize,  // MPEG4, DivX, Xvid: the source's size
  kDvd,
  kVcd,
  kPsp,
};

struct OutputVideo {
  OutputKind kind = OutputKind::kSourceSize;
  bool pal = false;                 // DVD and VCD: the 625-line system
  std::optional<FixedFrame> frame;  // the frame to fit the picture into
};

// What the conversion gets for its video: the stream it maps ("0:v:0"), the
// video filter (empty: none) and the output options that go with it (colour
// tags, interlaced coding).
struct VideoPlan {
  std::string map;
  std::string filter;
  std::vector<std::string> options;
};

// The field order the picture is shown in, with DV's own rule.
FieldOrder ShownFieldOrder(const SourceVideo& source);

// The plan for converting `source` into `output`.
VideoPlan PlanVideo(const SourceVideo& source, const OutputVideo& output);

// The HDR peak assumed where the source does not say (cd/m2): HLG's nominal
// display peak, and the usual PQ grading peak.
inline constexpr double kFallbackPeak = 1000;
// The HDR brightness that SDR white stands for (ITU-R BT.2408).
inline constexpr double kReferenceWhite = 203;

}  // namespace front
