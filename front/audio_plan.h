// The audio plan of a conversion, beside the video plan: which sound the
// output gets and how. A PSP movie from a source without sound gets a silent
// stereo track, as long as the video: FFmpeg's PSP muxer wants one video and
// one audio stream, so a movie without sound would give no PSP file at all.
#pragma once

#include <string>
#include <vector>

#include "front/source_movie.h"

namespace front {

// What an output format needs of its sound.
struct OutputAudio {
  bool required = false;  // the format has no file without a sound track (PSP)
};

// What the conversion gets for its sound: where it is made rather than
// taken from the source, the lavfi source that makes it (FFmpeg's input 1,
// after the source's 0), the stream it maps (empty: FFmpeg's own choice),
// the audio filter (empty: none) and the output options that go with it.
struct AudioPlan {
  std::string generated;
  std::string map;
  std::string filter;
  std::vector<std::string> options;
};

// The plan for the sound of `movie` in `output`.
AudioPlan PlanAudio(const SourceMovie& movie, const OutputAudio& output);

}  // namespace front
