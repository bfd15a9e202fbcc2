// The audio plan of a conversion, beside the video plan: which sound the
// output gets and how.
//
// The track. Never one FFmpeg cannot decode (spatial audio in a codec it has
// no decoder for, media in another file); among the rest the one flagged as
// the default, else the first. Two mono tracks first, labelled left and right
// (as editors export a stereo mix), are joined into stereo. A movie whose
// sound FFmpeg cannot decode at all is not converted: a file without its
// sound would be no copy of it.
//
// Its time. The sound is laid on the movie's timeline from its start: where
// it starts late, or has a gap (a dropout), silence fills the time, so that
// what follows stays in step in every format (AVI has no place for a late
// start and closes a gap). In AVI the MP3 encoder's delay stays the sound's
// own: its first packet starts before zero, and FFmpeg would move every
// stream later by as much, which AVI, counting frames, rounds into a whole
// frame of picture late.
//
// A PSP movie from a source without sound gets a silent stereo track, as
// long as the video: FFmpeg's PSP muxer wants one video and one audio stream,
// so a movie without sound would give no PSP file at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/source_movie.h"

namespace front {

// What an output format needs of its sound.
struct OutputAudio {
  bool required = false;  // the format has no file without a sound track (PSP)
  bool avi = false;
};

// What the conversion gets for its sound.
struct AudioPlan {
  // The source's streams it takes; where there are two, the filter joins
  // them (FFmpeg then gets a filter graph of its own for them).
  std::vector<int> streams;
  // Or the lavfi source that makes it instead (FFmpeg's input 1, after the
  // source's 0).
  std::string generated;
  std::string filter;  // empty: none
  std::vector<std::string> options;
  // A movie with sound, none of which FFmpeg can decode: the track that
  // would have been taken. Nothing is to be converted.
  std::optional<SourceAudio> undecodable;
};

// The plan for the sound of `movie` in `output`.
AudioPlan PlanAudio(const SourceMovie& movie, const OutputAudio& output);

}  // namespace front
