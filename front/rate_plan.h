// The frame rate of a conversion's output: a fixed rate for DVD and VCD;
// for the MPEG-4 formats a constant rate taken from the movie's average (the
// listing's "fps"), not FFmpeg's guess from the timestamps (a variable-rate
// phone movie's 90000 ticks a second, which MPEG-4 Part 2 cannot code). The
// video plan makes the change with an explicit fps filter, which shows at
// each output frame the source frame nearest its time.
//
// A movie of stills (a slideshow, a screen recording of a still window:
// frames seconds apart) gets at least kLeastRate frames a second, each still
// repeated a whole number of times: players stall on MPEG-4 at a fraction of
// a frame a second, and AVI's sound, interleaved with the frames, would come
// in seconds-long pieces; a still's end lands within a tenth of a second of
// the movie's instead of a whole still late; and FFmpeg's MPEG-4 encoder,
// which puts a key frame every 12 frames, gives a player somewhere to start
// at least every 1.2 s. The repeats cost next to nothing: a frame like the
// one before it is coded as "not changed".
//
// A PSP plays at most 30 frames a second: a faster movie keeps every n-th
// frame, n as small as reaches 30 or less.
#pragma once

#include "front/output_video.h"
#include "front/rational.h"
#include "front/source_movie.h"

namespace front {

inline constexpr double kLeastRate = 10;
inline constexpr double kPspMostRate = 30;

// Nothing (not given) where neither the format nor the movie gives a rate:
// FFmpeg's own choice stands.
Rational PlanRate(const SourceVideo& source, const OutputVideo& output);

}  // namespace front
