// Planning the conversion's sound (see audio_plan.h).
#include "front/audio_plan.h"

#include <algorithm>

namespace front {
namespace {

// A lavfi source that never ends; -shortest ends the output with the video.
constexpr const char* kSilence = "anullsrc=channel_layout=stereo:sample_rate=44100";

// The sound from the movie's start (first_pts=0), with silence where it
// starts late and in its gaps, and any overlap dropped (async=1: filling and
// trimming only, never stretching). FFmpeg's resampler closes a gap only once
// it reaches min_hard_comp, 0.1 s unless told: the sound after a shorter gap
// would run early by it, beyond the 40 ms a viewer tolerates. From 20 ms on,
// well inside that, and above the rounding of any movie's sample times.
constexpr const char* kFill = "aresample=async=1:min_hard_comp=0.02:first_pts=0";

// Channel layouts of one channel as FFmpeg 4.1 to 7 name them where the
// movie labels it (a 'chan' atom): left, right.
constexpr const char* kLeft = "1 channels (FL)";
constexpr const char* kRight = "1 channels (FR)";

bool Usable(const SourceAudio& audio) { return audio.decoder && !audio.external; }

}  // namespace

AudioPlan PlanAudio(const SourceMovie& movie, const OutputAudio& output) {
  AudioPlan plan;
  const std::vector<SourceAudio>& tracks = movie.audio;
  std::vector<const SourceAudio*> usable;
  for (const SourceAudio& audio : tracks) {
    if (Usable(audio)) usable.push_back(&audio);
  }
  auto chosen = [](const std::vector<const SourceAudio*>& among) {
    const auto flagged = std::find_if(among.begin(), among.end(), [](const SourceAudio* a) { return a->isDefault; });
    return flagged != among.end() ? *flagged : among.front();
  };

  if (usable.empty()) {
    if (!tracks.empty()) {
      std::vector<const SourceAudio*> all;
      for (const SourceAudio& audio : tracks) all.push_back(&audio);
      plan.undecodable = *chosen(all);
    } else if (output.required && movie.video) {
      plan.generated = kSilence;
      plan.options = {"-shortest"};
    }
    return plan;
  }

  if (tracks.size() >= 2 && Usable(tracks[0]) && Usable(tracks[1])) {
    const SourceAudio* left = nullptr;
    const SourceAudio* right = nullptr;
    for (const SourceAudio* a : {&tracks[0], &tracks[1]}) {
      if (a->layout == kLeft) left = a;
      if (a->layout == kRight) right = a;
    }
    if (left && right) plan.streams = {left->index, right->index};
  }
  if (plan.streams.size() == 2) {
    plan.filter = std::string("join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR,") + kFill;
  } else {
    plan.streams = {chosen(usable)->index};
    plan.filter = kFill;
  }
  if (output.avi) plan.options = {"-avoid_negative_ts", "disabled"};
  return plan;
}

}  // namespace front
