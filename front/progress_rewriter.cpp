// Rewrites the clock times of FFmpeg's progress reports as seconds, as the
// console text passes through (see progress_rewriter.h).
#include "front/progress_rewriter.h"

#include <cstdint>

namespace front {
namespace {

constexpr std::string_view kMarker = "time=";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters a progress time is written with, "N/A" included.
bool IsTimeChar(char c) { return IsDigit(c) || c == ':' || c == '.' || c == '-' || c == 'N' || c == '/' || c == 'A'; }

// "time=" is a report's own field only when it begins a word: FFmpeg's
// machine-readable form writes "out_time=", which is left alone.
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

std::string ProgressRewriter::Feed(std::string_view piece) {
  std::string text = std::move(carry_);
  carry_.clear();
  text.append(piece.data(), piece.size());

  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char prev = out.empty() ? before_ : out.back();
    const std::string_view rest = std::string_view(text).substr(i);
    const bool atWordStart = !IsWordChar(prev);
    if (atWordStart && rest.size() < kMarker.size() && kMarker.substr(0, rest.size()) == rest) {
      carry_ = std::string(rest);  // the piece ends inside "time="
      break;
    }
    if (!atWordStart || rest.compare(0, kMarker.size(), kMarker) != 0) {
      out += text[i++];
      continue;
    }
    size_t end = kMarker.size();
    while (end < rest.size() && IsTimeChar(rest[end])) ++end;
    if (end == rest.size() && end <= kMaxCarry) {
      carry_ = std::string(rest);  // the time may go on in the next piece
      break;
    }
    const std::string_view value = rest.substr(kMarker.size(), end - kMarker.size());
    out.append(kMarker.data(), kMarker.size());
    // A token too long to keep back may be only the start of itself here, so
    // it is never rewritten: otherwise the output would hang on where the
    // reads happened to cut it.
    std::optional<std::string> seconds;
    if (end <= kMaxCarry) seconds = ClockToSeconds(value);
    if (seconds) {
      out += *seconds;
    } else {
      out.append(value.data(), value.size());
    }
    i += end;
  }
  if (!out.empty()) before_ = out.back();
  return out;
}

std::string ProgressRewriter::Flush() {
  std::string out = std::move(carry_);
  carry_.clear();
  if (!out.empty()) before_ = out.back();
  return out;
}

}  // namespace front
