// Reading the transcoder's console text: the duration and bitrate of the
// probe pass and the progress of the conversion pass. Pure functions of their
// arguments and of the separators they are given.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"

// The separators numbers and times are read with. The transcoder writes them
// in one invariant form, which is what the program passes.
struct TFormatSettings {
  char16_t timeSeparator = u':';
  char16_t decimalSeparator = u'.';
};
inline constexpr TFormatSettings kInvariantFormat{};

// The trimmed text between the first StartMarker in S and the first EndMarker
// that begins at or after it; nothing when either is missing.
std::optional<Text> TextBetween(TextView S, TextView StartMarker, TextView EndMarker);

// Whole-number reading: optional spaces and sign, then decimal digits or a
// hexadecimal number introduced by "$", "x", "X", "0x" or "0X"; the value must
// fit 32 signed bits. Nothing when the text does not read as a whole.
std::optional<int32_t> TryTextToInt(TextView s);

// Time-of-day reading: hours[:minutes[:seconds[.milliseconds]]], in range.
// Gives the whole seconds (the milliseconds are dropped), or nothing.
std::optional<uint32_t> TryTextToSeconds(TextView s, const TFormatSettings& format);

// Decimal-number reading with an optional exponent; nothing when unreadable.
std::optional<long double> TryTextToFloat(TextView s, const TFormatSettings& format);

// Rounds to the nearest integer, a half going to the even neighbour.
long double RoundHalfEven(long double value);

// Duration in whole seconds after "Duration:", 0 when nothing is learned.
uint32_t ParseDuration(TextView text, const TFormatSettings& format);

// The bitrate text after "bitrate:" up to "kb/s", when it reads as a whole
// number above 0; empty otherwise.
Text ParseBitrate(TextView text);

// The progress position for the first "time=" report, within Min..Max;
// nothing when the text holds no usable report or Duration is 0.
std::optional<int32_t> ParseProgress(TextView text, uint32_t Duration, int32_t Min, int32_t Max,
                                     const TFormatSettings& format);
