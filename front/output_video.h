// What an output format's players expect of its picture: the kind of
// format, its TV system, and the frame and frame rate it has whatever the
// source.
#pragma once

#include <optional>

#include "front/picture_fit.h"
#include "front/rational.h"

namespace front {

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
  Rational rate;                    // the format's own frame rate (DVD, VCD); else not given
};

}  // namespace front
