// Passes FFmpeg's console text on in the form the program reads it
// (progress_rewriter.h). Kept apart from the pipes so that it can be fed any
// split of real FFmpeg text in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "front/progress_rewriter.h"

namespace front {

class ConsoleRelay {
 public:
  // What the program reads from the run: from the probe, the source's
  // duration and bitrate in FFmpeg's listing of it; from a conversion, the
  // progress reports as they come.
  enum class Pass { kProbe, kConversion };

  using Writer = std::function<void(std::string_view)>;
  ConsoleRelay(Pass pass, Writer write) : pass_(pass), write_(std::move(write)) {}

  // A piece of text read from FFmpeg.
  void Text(std::string_view piece) {
    if (pass_ == Pass::kProbe) {
      held_.append(piece.data(), piece.size());
    } else {
      Write(rewriter_.Feed(piece));
    }
  }
  // Nothing has come for a while: a token kept back goes out as it stands.
  void Idle() {
    if (pass_ == Pass::kConversion) Write(rewriter_.Flush());
  }
  // FFmpeg's text has ended.
  void End() {
    if (pass_ == Pass::kConversion) {
      Write(rewriter_.Flush());
      return;
    }
    // The program takes the first "Duration:" of the probe for the source's.
    // FFmpeg writes one Duration line for its one input, after the input's
    // metadata; but a metadata name with a line break in it (a movie's keys
    // hold any bytes), or a file name with one, prints a line that cannot be
    // told from it, and before it. So the probe's text goes out when FFmpeg
    // has ended, and the Duration line keeps its markers only when it is the
    // only one: otherwise the program learns no duration and no bitrate, and
    // never a false one. (In a conversion such a line shaped like a report is
    // taken for one: the bar shows its time until FFmpeg's first report.)
    ProgressRewriter whole(DurationLines(held_) == 1);
    Write(whole.Feed(held_) + whole.Flush());
    held_.clear();
  }

 private:
  void Write(const std::string& text) {
    if (!text.empty()) write_(text);
  }

  Pass pass_;
  Writer write_;
  ProgressRewriter rewriter_;
  std::string held_;
};

}  // namespace front
