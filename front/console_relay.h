// Passes FFmpeg's console text on as it comes, with each progress report's
// time rewritten as seconds. Kept apart from the pipes so that it can be fed
// any split of real FFmpeg text in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "front/progress_rewriter.h"

namespace front {

class ConsoleRelay {
 public:
  using Writer = std::function<void(std::string_view)>;
  explicit ConsoleRelay(Writer write) : write_(std::move(write)) {}

  // A piece of text read from FFmpeg.
  void Text(std::string_view piece) { Write(rewriter_.Feed(piece)); }
  // Nothing has come for a while: a token kept back goes out as it stands.
  void Idle() { Write(rewriter_.Flush()); }
  // FFmpeg's text has ended.
  void End() { Write(rewriter_.Flush()); }

 private:
  void Write(const std::string& text) {
    if (!text.empty()) write_(text);
  }

  Writer write_;
  ProgressRewriter rewriter_;
};

}  // namespace front
