// FFmpeg's console text as the program reads it (see progress_rewriter.h).
#include "front/progress_rewriter.h"

#include <cstdint>

namespace front {
namespace {

constexpr std::string_view kTime = "time=";
// How FFmpeg's Duration line starts, in every FFmpeg since 4.
constexpr std::string_view kDurationLine = "  Duration:";
// Enough of a line's start to tell its kind, and of its end to hold the
// longest marker ("Duration:").
constexpr size_t kHead = 16;
constexpr size_t kTail = 9;

bool StartsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters a progress time is written with, "N/A" included.
bool IsTimeChar(char c) { return IsDigit(c) || c == ':' || c == '.' || c == '-' || c == 'N' || c == '/' || c == 'A'; }

bool IsWordChar(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Reads a run of decimal digits into `value`; false when empty or too long.
bool ReadNumber(std::string_view s, uint64_t& value) {
  if (s.empty() || s.size() > 12) return false;
  value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

std::optional<std::string> ClockToSeconds(std::string_view clock) {
  std::string sign;
  if (!clock.empty() && clock[0] == '-') {
    sign = "-";
    clock.remove_prefix(1);
  }
  const size_t c1 = clock.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const size_t c2 = clock.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  std::string_view seconds = clock.substr(c2 + 1);
  std::string_view fraction;
  bool hasPoint = false;
  if (const size_t dot = seconds.find('.'); dot != std::string_view::npos) {
    fraction = seconds.substr(dot + 1);
    seconds = seconds.substr(0, dot);
    hasPoint = true;
    if (fraction.empty()) return std::nullopt;
    for (char c : fraction) {
      if (!IsDigit(c)) return std::nullopt;
    }
  }
  uint64_t h = 0, m = 0, s = 0;
  if (!ReadNumber(clock.substr(0, c1), h) || !ReadNumber(clock.substr(c1 + 1, c2 - c1 - 1), m) ||
      !ReadNumber(seconds, s) || m > 59 || s > 59) {
    return std::nullopt;
  }
  std::string out = sign + std::to_string(h * 3600 + m * 60 + s);
  if (hasPoint) {
    out += '.';
    out += fraction;
  }
  return out;
}

size_t DurationLines(std::string_view text) {
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    if (lineStart && StartsWith(text.substr(at), kDurationLine)) ++lines;
  }
  return lines;
}

std::string ProgressRewriter::Feed(std::string_view piece) {
  std::string text = std::move(carry_);
  carry_.clear();
  text.append(piece.data(), piece.size());

  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = std::string_view(text).substr(i);
    // A report's own time begins a word: FFmpeg's machine-readable form
    // writes "out_time=".
    if (!InReport() || (!tail_.empty() && IsWordChar(tail_.back()))) {
      Pass(text[i++], out);
      continue;
    }
    if (rest.size() < kTime.size() && kTime.substr(0, rest.size()) == rest) {
      carry_ = std::string(rest);  // the piece ends inside "time="
      break;
    }
    if (!StartsWith(rest, kTime)) {
      Pass(text[i++], out);
      continue;
    }
    size_t end = kTime.size();
    while (end < rest.size() && IsTimeChar(rest[end])) ++end;
    if (end == rest.size() && end <= kMaxCarry) {
      carry_ = std::string(rest);  // the time may go on in the next piece
      break;
    }
    // A token too long to keep back may be only the start of itself here, so
    // it is never rewritten: otherwise the output would hang on where the
    // reads happened to cut it.
    const std::string_view token = rest.substr(0, end);
    std::optional<std::string> seconds;
    if (end <= kMaxCarry) seconds = ClockToSeconds(token.substr(kTime.size()));
    for (char c : token) Take(c);
    out += seconds ? std::string(kTime) + *seconds : std::string(token);
    i += end;
  }
  return out;
}

std::string ProgressRewriter::Flush() {
  const std::string kept = std::move(carry_);
  carry_.clear();
  std::string out;
  for (char c : kept) Pass(c, out);
  return out;
}

void ProgressRewriter::Take(char c) {
  if (c == '\n' || c == '\r') {
    head_.clear();
    tail_.clear();
    return;
  }
  if (head_.size() < kHead) head_ += c;
  tail_ += c;
  if (tail_.size() > kTail) tail_.erase(0, 1);
}

void ProgressRewriter::Pass(char c, std::string& out) {
  Take(c);
  if ((c == ':' || c == '=') && Misplaced()) out += ' ';
  out += c;
}

bool ProgressRewriter::InReport() const { return StartsWith(head_, "frame=") || StartsWith(head_, "size="); }

bool ProgressRewriter::Misplaced() const {
  if (EndsWith(tail_, "Duration:") || EndsWith(tail_, "bitrate:")) {
    return !(keepDurationLine_ && StartsWith(head_, kDurationLine));
  }
  if (EndsWith(tail_, "time=") || EndsWith(tail_, "bitrate=")) return !InReport();
  return false;
}

}  // namespace front
