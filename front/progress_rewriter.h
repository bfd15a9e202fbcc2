// FFmpeg writes the time a progress report has reached as a clock,
// "time=00:01:02.50"; the program reads a number of seconds, "time=62.50".
// The rewriter passes console text through unchanged except for those times.
// Text arrives in pieces as it is read from a pipe, so a report may be split
// anywhere: the rewriter keeps back at most the unfinished "time=..." token at
// the end of a piece, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace front {

// "[-]H:MM:SS[.frac]" as seconds: "00:01:02.50" gives "62.50", "-00:00:00.02"
// gives "-0.02". Any other form (such as "N/A") gives nothing.
std::optional<std::string> ClockToSeconds(std::string_view clock);

class ProgressRewriter {
 public:
  // The text that can be passed on now: `piece`, after what was kept back
  // before, with every finished progress time rewritten.
  std::string Feed(std::string_view piece);

  // What is kept back, unchanged: for the end of the stream, or when no more
  // text has come for a while (a token is never held back indefinitely).
  std::string Flush();

  bool Pending() const { return !carry_.empty(); }

  // Longest token kept back; a longer one is passed on as it stands, never
  // rewritten, however the reads cut it.
  static constexpr size_t kMaxCarry = 64;

 private:
  std::string carry_;
  // The last character passed on before the carry, to tell "time=" from
  // "out_time=" across pieces. A line start counts as a boundary.
  char before_ = '\n';
};

}  // namespace front
