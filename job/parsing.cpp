// Reading the transcoder's text: markers, whole numbers, times and decimals
// in the forms the job reads them, with the separators it is given.
#include "job/parsing.h"

#include <cmath>
#include <limits>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A cursor over a text that the readings below consume from left to right.
struct Scanner {
  TextView s;
  size_t i = 0;

  bool AtEnd() const { return i >= s.size(); }
  void SkipSpaces() {
    while (i < s.size() && s[i] == u' ') ++i;
  }
  bool Take(char16_t c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // An optional sign; true for '-'.
  bool TakeSign() {
    if (Take(u'-')) return true;
    Take(u'+');
    return false;
  }
  // A run of decimal digits; saturates instead of overflowing. Nothing when
  // no digit stands here.
  std::optional<uint64_t> Digits() {
    const size_t start = i;
    uint64_t v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      if (v < 1000000000000ULL) v = v * 10 + static_cast<uint64_t>(s[i] - u'0');
    }
    if (i == start) return std::nullopt;
    return v;
  }
};

constexpr TextView kDurationMarker = u"Duration:";
constexpr TextView kBitrateMarker = u"bitrate:";
constexpr TextView kBitrateEnd = u"kb/s";
constexpr TextView kTimeMarker = u"time=";
constexpr TextView kTimeEnd = u"bitrate=";

}  // namespace

std::optional<Text> TextBetween(TextView S, TextView StartMarker, TextView EndMarker) {
  const int32_t b = PosFrom(StartMarker, S, 1);
  const int32_t c = PosFrom(EndMarker, S, b);
  if (!(b > 0 && b < c)) return std::nullopt;
  const int64_t count = static_cast<int64_t>(c) - b - static_cast<int64_t>(StartMarker.size());
  if (count <= 0) return Text();
  return Trim(S.substr(static_cast<size_t>(b) - 1 + StartMarker.size(), static_cast<size_t>(count)));
}

std::optional<int32_t> TryTextToInt(TextView s) {
  Scanner in{s};
  in.SkipSpaces();
  const bool negative = in.TakeSign();
  uint64_t magnitude = 0;
  bool any = false;
  const bool zeroX = in.i + 1 < s.size() && s[in.i] == u'0' && (s[in.i + 1] == u'x' || s[in.i + 1] == u'X');
  if (zeroX || in.Take(u'$') || in.Take(u'x') || in.Take(u'X')) {
    if (zeroX) in.i += 2;
    for (; !in.AtEnd() && HexValue(s[in.i]) >= 0; ++in.i, any = true) {
      magnitude = magnitude * 16 + static_cast<uint64_t>(HexValue(s[in.i]));
      if (magnitude > 0x80000000ULL) return std::nullopt;
    }
  } else {
    for (; !in.AtEnd() && IsDigit(s[in.i]); ++in.i, any = true) {
      magnitude = magnitude * 10 + static_cast<uint64_t>(s[in.i] - u'0');
      if (magnitude > 0x80000000ULL) return std::nullopt;
    }
  }
  if (!any || !in.AtEnd()) return std::nullopt;
  if (!negative && magnitude > 0x7FFFFFFFULL) return std::nullopt;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

std::optional<uint32_t> TryTextToSeconds(TextView s, const TFormatSettings& format) {
  Scanner in{s};
  // Hours, then minutes, seconds and milliseconds, each after its separator
  // and each only where the one before is there; spaces may stand around
  // every part.
  const char16_t separators[] = {format.timeSeparator, format.timeSeparator, format.decimalSeparator};
  uint64_t fields[4] = {0, 0, 0, 0};
  in.SkipSpaces();
  const std::optional<uint64_t> hours = in.Digits();
  if (!hours) return std::nullopt;
  fields[0] = *hours;
  in.SkipSpaces();
  for (size_t k = 0; k < 3 && in.Take(separators[k]); ++k) {
    in.SkipSpaces();
    const std::optional<uint64_t> field = in.Digits();
    if (!field) return std::nullopt;
    fields[k + 1] = *field;
    in.SkipSpaces();
  }
  if (!in.AtEnd()) return std::nullopt;
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59 || fields[3] > 999) return std::nullopt;
  return static_cast<uint32_t>(fields[0] * 3600 + fields[1] * 60 + fields[2]);
}

std::optional<long double> TryTextToFloat(TextView s, const TFormatSettings& format) {
  Scanner in{s};
  in.SkipSpaces();
  const bool negative = in.TakeSign();
  // Up to 19 significant digits are kept exactly; a non-zero digit beyond
  // them is remembered as a trailing 5, so that halves still round right.
  uint64_t mantissa = 0;
  int kept = 0;
  bool dropped = false;
  int64_t exponent = 0;
  bool digits = false;
  bool separator = false;
  for (; !in.AtEnd(); ++in.i) {
    const char16_t c = s[in.i];
    if (IsDigit(c)) {
      digits = true;
      if (mantissa == 0 && c == u'0') {
        if (separator) --exponent;
      } else if (kept < 19) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - u'0');
        ++kept;
        if (separator) --exponent;
      } else {
        if (c != u'0') dropped = true;
        if (!separator) ++exponent;
      }
    } else if (c == format.decimalSeparator && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (!digits && !separator) return std::nullopt;
  if (in.Take(u'E') || in.Take(u'e')) {
    const bool expNegative = in.TakeSign();
    const std::optional<uint64_t> e = in.Digits();
    if (!e) return std::nullopt;
    const int64_t magnitude = static_cast<int64_t>(*e > 100000 ? 100000 : *e);
    exponent += expNegative ? -magnitude : magnitude;
  }
  in.SkipSpaces();
  if (!in.AtEnd()) return std::nullopt;

  if (dropped && kept == 19) {
    // 19 digits fit; the sticky 5 goes one place further down.
    const long double base = static_cast<long double>(mantissa) * 10 + 5;
    mantissa = 0;
    exponent -= 1;
    long double value = base;
    value = exponent < 0 ? value / std::pow(10.0L, static_cast<long double>(-exponent))
                         : value * std::pow(10.0L, static_cast<long double>(exponent));
    return negative ? -value : value;
  }
  // Powers of ten up to 10^27 are exact in a 64-bit significand, so one
  // division or multiplication gives the correctly rounded value.
  long double scale = 1;
  const int64_t e = exponent < 0 ? -exponent : exponent;
  if (e <= 27) {
    for (int64_t k = 0; k < e; ++k) scale *= 10;
  } else {
    scale = std::pow(10.0L, static_cast<long double>(e));
  }
  long double value = static_cast<long double>(mantissa);
  if (mantissa != 0) value = exponent < 0 ? value / scale : value * scale;
  return negative ? -value : value;
}

long double RoundHalfEven(long double value) {
  if (!std::isfinite(value)) return value;
  long double whole = std::floor(value);
  const long double fraction = value - whole;  // exact
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  return whole;
}

uint32_t ParseDuration(TextView text, const TFormatSettings& format) {
  const std::optional<Text> slice = TextBetween(text, kDurationMarker, u",");
  if (!slice || slice->empty()) return 0;
  return TryTextToSeconds(*slice, format).value_or(0);
}

Text ParseBitrate(TextView text) {
  const std::optional<Text> slice = TextBetween(text, kBitrateMarker, kBitrateEnd);
  if (!slice) return Text();
  const std::optional<int32_t> value = TryTextToInt(*slice);
  return value && *value > 0 ? *slice : Text();
}

std::optional<int32_t> ParseProgress(TextView text, uint32_t Duration, int32_t Min, int32_t Max,
                                     const TFormatSettings& format) {
  const std::optional<Text> slice = TextBetween(text, kTimeMarker, kTimeEnd);
  if (!slice) return std::nullopt;
  const long double time = RoundHalfEven(TryTextToFloat(*slice, format).value_or(0));
  if (!(time > 0) || Duration == 0) return std::nullopt;
  long double percent;
  if (time > static_cast<long double>(std::numeric_limits<int32_t>::max())) {
    // Too large for a 32-bit time: as far as the bar goes.
    percent = static_cast<long double>(Max);
  } else {
    const long double t = static_cast<long double>(static_cast<int32_t>(time));
    const long double share = t / static_cast<long double>(Duration);
    percent = RoundHalfEven(share * 100);
  }
  if (percent > Max) percent = Max;
  if (percent < Min) return std::nullopt;
  return static_cast<int32_t>(percent);
}
