// The front's progress rewriter on any text, cut into any reads. Input (see
// corpus/progress_rewriter_fuzzer/):
//   line 1  the lengths of the reads, used in turn until the text runs out;
//           a 0 stands for a pause long enough that what is kept back goes
//           out as it stands
//   the rest: FFmpeg's console text
// What must hold: outside the progress times the output is the input; each
// time is passed on as it stands or as its seconds, and as its seconds when it
// is a clock, finished and short enough to keep back; what is kept back never
// exceeds the longest token; and without pauses, the cuts change nothing.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "front/progress_rewriter.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// A progress time: "time=" at the start of a word, and the run of characters
// a time is written with after it ("N/A" included).
bool IsTimeChar(char c) {
  return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '-' || c == 'N' || c == '/' || c == 'A';
}
bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A text split into what lies outside its progress times and the times.
struct Split {
  std::string outside;  // the text with every time's characters removed
  std::vector<std::string> times;
  std::vector<bool> finished;  // for each time: text follows it
};

Split SplitTimes(std::string_view s) {
  constexpr std::string_view kMarker = "time=";
  Split out;
  size_t i = 0;
  while (i < s.size()) {
    const bool wordStart = i == 0 || !IsWordChar(s[i - 1]);
    if (wordStart && s.compare(i, kMarker.size(), kMarker) == 0) {
      out.outside += kMarker;
      size_t end = i + kMarker.size();
      while (end < s.size() && IsTimeChar(s[end])) ++end;
      out.times.emplace_back(s.substr(i + kMarker.size(), end - i - kMarker.size()));
      out.finished.push_back(end < s.size());
      i = end;
    } else {
      out.outside += s[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::vector<int64_t> lengths = fuzz::Numbers(fuzz::TakeLine(in));
  const std::string_view text = in;

  front::ProgressRewriter rewriter;
  std::string out;
  bool paused = false;
  size_t at = 0;
  for (size_t n = 0; at < text.size(); ++n) {
    const int64_t length = lengths.empty() ? static_cast<int64_t>(text.size()) : lengths[n % lengths.size()];
    if (length <= 0) {
      paused = paused || rewriter.Pending();
      out += rewriter.Flush();
      Check(!rewriter.Pending(), "a pause leaves nothing kept back");
      if (n >= lengths.size() && at == 0) break;  // only pauses: no text is ever read
      continue;
    }
    const size_t take = static_cast<size_t>(length) < text.size() - at ? static_cast<size_t>(length) : text.size() - at;
    out += rewriter.Feed(text.substr(at, take));
    at += take;
    front::ProgressRewriter probe = rewriter;
    Check(probe.Flush().size() <= front::ProgressRewriter::kMaxCarry, "what is kept back stays bounded");
  }
  if (at < text.size()) out += rewriter.Feed(text.substr(at));
  out += rewriter.Flush();

  const Split before = SplitTimes(text);
  const Split after = SplitTimes(out);
  Check(after.outside == before.outside, "outside the times, the output is the input");
  Check(after.times.size() == before.times.size(), "every time stays one time");
  for (size_t i = 0; i < before.times.size() && i < after.times.size(); ++i) {
    const std::optional<std::string> seconds = front::ClockToSeconds(before.times[i]);
    Check(after.times[i] == before.times[i] || after.times[i] == seconds, "a time is passed on or given in seconds");
    const bool fits = std::string_view("time=").size() + before.times[i].size() <= front::ProgressRewriter::kMaxCarry;
    if (!paused && seconds && fits && before.finished[i]) {
      Check(after.times[i] == *seconds, "a finished clock that fits is given in seconds");
    }
  }
  if (!paused) {
    front::ProgressRewriter whole;
    Check(out == whole.Feed(text) + whole.Flush(), "the cuts between reads change nothing");
  }
  return 0;
}
