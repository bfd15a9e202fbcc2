// Planning the conversion's sound (see audio_plan.h).
#include "front/audio_plan.h"

namespace front {
namespace {

// A lavfi source that never ends; -shortest ends the output with the video.
constexpr const char* kSilence = "anullsrc=channel_layout=stereo:sample_rate=44100";

}  // namespace

AudioPlan PlanAudio(const SourceMovie& movie, const OutputAudio& output) {
  AudioPlan plan;
  if (output.required && movie.video && movie.audio.empty()) {
    plan.generated = kSilence;
    plan.map = "1:a:0";
    plan.options = {"-shortest"};
  }
  return plan;
}

}  // namespace front
