// The video plan of a conversion: the stream it takes and its one filter
// chain, the source's rate, fields, colour and shape made into what the
// output's players expect, in one place.
//
// Rate and time. Every change of frame rate (rate_plan.h) is an explicit fps
// filter at the head of the chain (after the deinterlacer, which needs the
// source's own frames), so that each output frame shows the source frame
// nearest its time, and only the frames kept are scaled. It lays the
// picture on the movie's timeline from its start: a picture that starts
// late shows its first frame until then, as the sound is filled with
// silence. A picture that ends before the movie (one still under a song) is
// held to the movie's end.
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
// Size. The MPEG-4 formats get the picture's own size where the encoder
// takes it, else the nearest even size below its limits (Mpeg4Size), with
// the source's pixel aspect.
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

#include "front/output_video.h"
#include "front/picture_fit.h"
#include "front/source_movie.h"

namespace front {

// What the conversion gets for its video: the source's stream it takes (-1:
// FFmpeg's own choice), the video filter (empty: none) and the output
// options that go with it (colour tags, interlaced coding).
struct VideoPlan {
  int stream = -1;
  std::string filter;
  std::vector<std::string> options;
};

// The field order the picture is shown in, with DV's own rule.
FieldOrder ShownFieldOrder(const SourceVideo& source);

// The plan for converting the video of `movie` into `output`. A movie
// without a video stream, or whose listing gave no size, gets FFmpeg's own
// choice, unfiltered; the conversion then says what is wrong with it.
VideoPlan PlanVideo(const SourceMovie& movie, const OutputVideo& output);

// The HDR peak assumed where the source does not say (cd/m2): HLG's nominal
// display peak, and the usual PQ grading peak.
inline constexpr double kFallbackPeak = 1000;
// The HDR brightness that SDR white stands for (ITU-R BT.2408).
inline constexpr double kReferenceWhite = 203;

}  // namespace front
