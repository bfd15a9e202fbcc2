// The front's relay of FFmpeg's text (its progress rewriter, and the probe's
// relay) on any text, cut into any reads. Input (see
// corpus/progress_rewriter_fuzzer/):
//   line 1  the lengths of the reads, used in turn until the text runs out;
//           a 0 stands for a pause long enough that what is kept back goes
//           out as it stands
//   the rest: FFmpeg's console text
// What must hold: the markers the program reads are left only where FFmpeg
// writes them (a report's "time=" and "bitrate=", the Duration line's
// "Duration:" and "bitrate:"), and in the probe's text only when it has one
// Duration line; outside the report times the output is the input with a
// space before each marker left elsewhere; each time is passed on as it stands
// or as its seconds, and as its seconds when it is a clock, finished and short
// enough to keep back; what is kept back never exceeds the longest token; and
// without pauses, the cuts change nothing.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/console_relay.h"
#include "front/progress_rewriter.h"
#include "fuzz/fuzz_input.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

constexpr std::string_view kDurationMarkers[] = {"Duration:", "bitrate:"};
constexpr std::string_view kReportMarkers[] = {"time=", "bitrate="};

bool StartsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }
bool IsBreak(char c) { return c == '\n' || c == '\r'; }
bool IsReport(std::string_view line) { return StartsWith(line, "frame=") || StartsWith(line, "size="); }
bool IsDurationLine(std::string_view line) { return StartsWith(line, "  Duration:"); }

// Calls each(line) for every line of `s`, its break not included.
template <typename Each>
void ForEachLine(std::string_view s, Each each) {
  size_t from = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || IsBreak(s[i])) {
      each(s.substr(from, i - from));
      from = i + 1;
    }
  }
}

// A progress time: "time=" at the start of a word in a report, and the run
// of characters a time is written with after it ("N/A" included).
bool IsTimeChar(char c) {
  return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '-' || c == 'N' || c == '/' || c == 'A';
}
bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A text split into what lies outside its reports' times and the times.
struct Split {
  std::string outside;  // the text with every time's characters removed
  std::vector<std::string> times;
  std::vector<bool> finished;  // for each time: text follows it
};

Split SplitTimes(std::string_view s) {
  constexpr std::string_view kMarker = "time=";
  Split out;
  size_t lineStart = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (IsBreak(s[i])) lineStart = i + 1;
    const bool wordStart = i == 0 || !IsWordChar(s[i - 1]);
    if (IsReport(s.substr(lineStart)) && wordStart && s.compare(i, kMarker.size(), kMarker) == 0) {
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

// `s` with a space before the last character of each marker its line may
// not hold.
std::string Harmless(std::string_view s, bool keepDurationLine) {
  std::string out;
  size_t from = 0;
  ForEachLine(s, [&](std::string_view line) {
    std::vector<bool> spaceBefore(line.size() + 1, false);
    auto mark = [&](std::string_view marker) {
      for (size_t at = line.find(marker); at != std::string_view::npos; at = line.find(marker, at + 1)) {
        spaceBefore[at + marker.size() - 1] = true;
      }
    };
    if (!(keepDurationLine && IsDurationLine(line))) {
      for (std::string_view m : kDurationMarkers) mark(m);
    }
    if (!IsReport(line)) {
      for (std::string_view m : kReportMarkers) mark(m);
    }
    for (size_t i = 0; i < line.size(); ++i) {
      if (spaceBefore[i]) out += ' ';
      out += line[i];
    }
    from += line.size();
    if (from < s.size()) out += s[from++];
  });
  return out;
}

// Whether each marker the program reads stands only in a line that may hold
// it; the Duration line's markers in `durationLines` lines at most.
bool MarkersInPlace(std::string_view s, size_t durationLines) {
  bool inPlace = true;
  size_t withDuration = 0;
  ForEachLine(s, [&](std::string_view line) {
    bool durationMarker = false;
    for (std::string_view m : kDurationMarkers) durationMarker = durationMarker || line.find(m) != std::string::npos;
    if (durationMarker && !IsDurationLine(line)) inPlace = false;
    withDuration += durationMarker;
    for (std::string_view m : kReportMarkers) {
      if (line.find(m) != std::string::npos && !IsReport(line)) inPlace = false;
    }
  });
  return inPlace && withDuration <= durationLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::vector<int64_t> lengths = fuzz::Numbers(fuzz::TakeLine(in));
  const std::string_view text = in;

  front::ProgressRewriter rewriter;
  std::string probed;
  front::ConsoleRelay probe(front::ConsoleRelay::Pass::kProbe, [&](std::string_view t) { probed += t; });
  std::string out;
  bool paused = false;
  size_t at = 0;
  for (size_t n = 0; at < text.size(); ++n) {
    const int64_t length = lengths.empty() ? static_cast<int64_t>(text.size()) : lengths[n % lengths.size()];
    if (length <= 0) {
      paused = paused || rewriter.Pending();
      out += rewriter.Flush();
      probe.Idle();
      Check(!rewriter.Pending(), "a pause leaves nothing kept back");
      if (n >= lengths.size() && at == 0) break;  // only pauses: no text is ever read
      continue;
    }
    const size_t take = static_cast<size_t>(length) < text.size() - at ? static_cast<size_t>(length) : text.size() - at;
    out += rewriter.Feed(text.substr(at, take));
    probe.Text(text.substr(at, take));
    at += take;
    front::ProgressRewriter copy = rewriter;
    Check(copy.Flush().size() <= front::ProgressRewriter::kMaxCarry, "what is kept back stays bounded");
  }
  if (at < text.size()) {
    out += rewriter.Feed(text.substr(at));
    probe.Text(text.substr(at));
  }
  out += rewriter.Flush();
  Check(probed.empty(), "the probe's text waits for FFmpeg's end");
  probe.End();

  Check(MarkersInPlace(out, static_cast<size_t>(-1)), "markers stand only where FFmpeg writes them");
  const size_t durationLines = front::DurationLines(text);
  Check(MarkersInPlace(probed, durationLines == 1 ? 1 : 0), "the probe keeps a Duration line only when it is one");
  const Split before = SplitTimes(text);
  Check(SplitTimes(probed).outside == Harmless(before.outside, durationLines == 1),
        "outside the times, the probe's text is the input");
  const Split after = SplitTimes(out);
  Check(after.outside == Harmless(before.outside, true), "outside the times, the output is the input");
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
