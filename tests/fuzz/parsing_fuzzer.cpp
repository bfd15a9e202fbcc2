// The readings of the transcoder's console text, on any text, any separators
// and any bar range. Input (see corpus/parsing_fuzzer/):
//   line 1  the time separator and the decimal separator (UTF-8 characters)
//   line 2  whole numbers: bar minimum, bar maximum, duration, search index
//   line 3  a start marker, line 4 an end marker
//   the rest: the tool's text
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "fuzz/fuzz_input.h"
#include "job/parsing.h"

namespace {

// Longest time of day the readings accept, 23:59:59.
constexpr uint32_t kLastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

// Aborts instead of returning, so the fuzzing engine sees a crash and keeps the input; unlike
// assert, it also works when NDEBUG is set.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// Everything up to U+0020 counts as blank, control characters included. The empty test comes first
// because front() and back() need a character.
bool IsTrimmed(TextView s) { return s.empty() || (s.front() > u' ' && s.back() > u' '); }

// A reading may refuse the text; only the values it accepts are checked.
void CheckNumberReadings(TextView s, const TFormatSettings& format) {
  if (const std::optional<int32_t> n = TryTextToInt(s)) {
    Check(TryTextToInt(IntToText(*n)) == n, "a whole number reads back from its digits");
  }
  if (const std::optional<uint32_t> seconds = TryTextToSeconds(s, format)) {
    Check(*seconds <= kLastSecondOfDay, "a time of day stays within the day");
  }
  if (const std::optional<long double> v = TryTextToFloat(s, format)) {
    Check(!std::isnan(*v), "a number is never NaN");
    const long double r = RoundHalfEven(*v);
    // Infinity is left out: infinity minus infinity is NaN, and the comparison would fail.
    if (std::isfinite(*v)) {
      // The bound includes 0.5 for ties: 2.5 rounded to 2 is exactly that far away.
      Check(r == std::floor(r) && std::fabs(r - *v) <= 0.5L, "rounding goes to a neighbouring integer");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // Each TakeLine moves `in` forward, so these calls must keep the order of the input's lines.
  // What remains is the text, line feeds included.
  const Text separators = Utf8ToUtf16(fuzz::TakeLine(in));
  const std::vector<int64_t> numbers = fuzz::Numbers(fuzz::TakeLine(in));
  const Text start = Utf8ToUtf16(fuzz::TakeLine(in));
  const Text end = Utf8ToUtf16(fuzz::TakeLine(in));
  const Text text = Utf8ToUtf16(in);

  TFormatSettings format;
  // A shorter first line leaves the default separators in place.
  if (separators.size() > 0) format.timeSeparator = separators[0];
  if (separators.size() > 1) format.decimalSeparator = separators[1];
  // A missing number takes its fallback and one out of range is clamped, so a duration of -5
  // becomes 0. Nothing orders min and max: with min above max, the range check below passes only
  // if ParseProgress gives no value.
  const int32_t min = fuzz::NumberAt<int32_t>(numbers, 0, 0);
  const int32_t max = fuzz::NumberAt<int32_t>(numbers, 1, 100);
  const uint32_t duration = fuzz::NumberAt<uint32_t>(numbers, 2, 0);
  const int32_t index = fuzz::NumberAt<int32_t>(numbers, 3, 1);

  // PosFrom against the standard library's search.
  const int32_t pos = PosFrom(start, text, index);
  // Positions count from 1, and 0 means not found: "b" in "abcb" from index 3 is searched from
  // offset 2, found at offset 3, and gives 4. The guard also keeps index - 1 from wrapping around.
  int32_t expected = 0;
  if (!start.empty() && index >= 1 && static_cast<size_t>(index) <= text.size()) {
    const size_t at = text.find(start, static_cast<size_t>(index) - 1);
    if (at != Text::npos) expected = static_cast<int32_t>(at) + 1;
  }
  Check(pos == expected, "PosFrom finds the first occurrence at or after the index");

  if (const std::optional<Text> between = TextBetween(text, start, end)) {
    Check(text.find(start) != Text::npos && text.find(end) != Text::npos, "both markers are in the text");
    Check(text.find(*between) != Text::npos, "the text between is part of the text");
    Check(IsTrimmed(*between), "the text between is trimmed");
    CheckNumberReadings(*between, format);
  }
  // The markers serve as number texts too, so the readings run even when nothing lies between
  // them.
  CheckNumberReadings(start, format);
  CheckNumberReadings(end, format);

  // The fixed format is tried as well, whatever separators the first line chose.
  for (const TFormatSettings& f : {format, kInvariantFormat}) {
    Check(ParseDuration(text, f) <= kLastSecondOfDay, "a duration stays within the day");
    if (const std::optional<int32_t> percent = ParseProgress(text, duration, min, max, f)) {
      Check(duration != 0, "no progress without a duration");
      Check(*percent >= min && *percent <= max, "progress stays within the bar");
    }
  }
  const Text bitrate = ParseBitrate(text);
  if (!bitrate.empty()) {
    Check(text.find(bitrate) != Text::npos, "the bitrate is part of the text");
    const std::optional<int32_t> value = TryTextToInt(bitrate);
    Check(value && *value > 0, "a bitrate reads as a whole number above 0");
  }
  return 0;
}
