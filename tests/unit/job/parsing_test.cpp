#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "job/parsing.h"

namespace {

constexpr TFormatSettings kComma{u':', u','};


}  // namespace

// The worked examples, with ":" and "." as separators and a 0..100 bar.
TEST(Parsing, WorkedExamples) {
  EXPECT_EQ(ParseDuration(u"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s", kInvariantFormat), 83u);
  EXPECT_EQ(ParseBitrate(u"  Duration: 00:01:23.45, start: 0.000000, bitrate: 1500 kb/s"), u"1500");
  EXPECT_EQ(ParseDuration(u"  Duration: 01:02:03.04, start: 0.000000, bitrate: 0 kb/s", kInvariantFormat), 3723u);
  EXPECT_EQ(ParseBitrate(u"  Duration: 01:02:03.04, start: 0.000000, bitrate: 0 kb/s"), u"");
  EXPECT_EQ(ParseDuration(u"  Duration: N/A, start: 0.000000, bitrate: N/A", kInvariantFormat), 0u);
  EXPECT_EQ(ParseBitrate(u"  Duration: N/A, start: 0.000000, bitrate: N/A"), u"");
  EXPECT_EQ(ParseDuration(u"  Duration: 24:00:00.00, start: 0.000000", kInvariantFormat), 0u);

  const struct {
    const char16_t* text;
    uint32_t duration;
    std::optional<int32_t> position;
  } progress[] = {
      {u"frame=  250 fps= 50 q=2.0 size=    1024kB time=41.60 bitrate= 201.6kbits/s", 83, 51},
      {u"frame=  250 fps= 50 q=2.0 size=    1024kB time=90.00 bitrate= 201.6kbits/s", 83, 100},
      {u"frame=  250 fps= 50 q=2.0 size=    1024kB time=0.40 bitrate= 201.6kbits/s", 83, std::nullopt},
      {u"frame=  250 fps= 50 q=2.0 size=    1024kB time=00:00:41.60 bitrate= 201.6kbits/s", 83, std::nullopt},
      {u"size= 1kB time=1.00 bitrate= 1kbits/s", 8, 12},  // 12.5: half to even
      {u"size= 1kB time=3.00 bitrate= 1kbits/s", 8, 38},  // 37.5: half to even
      {u"frame=  250 fps= 50 q=2.0 size=    1024kB time=41.60", 83, std::nullopt},
  };
  for (const auto& c : progress) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(ParseProgress(c.text, c.duration, 0, 100, kInvariantFormat), c.position);
  }
}

TEST(TextBetween, FirstStartMarkerAndAnEndMarkerAfterIt) {
  EXPECT_EQ(TextBetween(u"a, Duration: 5", u"Duration:", u","), std::nullopt);  // end marker only before
  EXPECT_EQ(TextBetween(u"Duration:,", u"Duration:", u","), Text());              // empty slice is found
  EXPECT_EQ(TextBetween(u"x=1 y x=2 y", u"x=", u"y"), Text(u"1"));               // first start marker only
  EXPECT_EQ(TextBetween(u"no marker", u"x=", u"y"), std::nullopt);
}

TEST(ParseDuration, SlicesAndTimes) {
  const struct {
    const char16_t* text;
    uint32_t seconds;
  } cases[] = {
      {u"Duration: 00:01:23.45\r\n, start: 0", 83},  // line break before the end marker is trimmed
      {u"Duration:, start", 0},
      {u"duration: 00:01:23.45, start", 0},  // other capitals
      {u"Duration: 00:00:00.50, x", 0},      // below a second
      {u"Duration: 00:00:09.99, x", 9},      // fraction dropped, not rounded
      {u"Duration: 5, x", 18000},            // hours only
      {u"Duration: 00:00:10.1234, x", 0},    // fraction above 999
      {u"Duration: 00:60:00, x", 0},
      {u"Duration: 00:00:60, x", 0},
      {u"Duration: 23:59:59.999, x", 86399},
      {u"Duration:  1 : 2 : 3 . 4 , x", 3723},          // spaces around numbers and separators
      {u"Duration: 00:01:23.45 PM, x", 0},              // no twelve-hour forms
      {u"Duration: 99999999999999999999:00:00, x", 0},  // far too large: not learned
      {u"Duration: 01:02, x", 3720},
      {u"Duration: 01:, x", 0},
      {u"Duration: 00:00:01.5e1, x", 0},
      {u"Dura\r\ntion: 00:00:05, x", 0},  // a marker broken by a line break
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(ParseDuration(c.text, kInvariantFormat), c.seconds);
  }
  // A comma as the decimal separator makes the invariant form unreadable.
  EXPECT_EQ(ParseDuration(u"Duration: 00:01:23.45, x", kComma), 0u);
  EXPECT_EQ(ParseDuration(u"Duration: 00:01:23,45 ; x", kComma), 83u);  // the "," ends the slice
  EXPECT_EQ(ParseDuration(u"Duration: 00.01.23, x", TFormatSettings{u'.', u','}), 83u);
}

TEST(ParseBitrate, WholeNumbersAboveZeroAreGivenBackUnchanged) {
  const struct {
    const char16_t* slice;
    const char16_t* result;
  } cases[] = {
      {u"1500", u"1500"}, {u"+1500", u"+1500"}, {u"$5DC", u"$5DC"}, {u"0x5dc", u"0x5dc"}, {u"X10", u"X10"},
      {u"0", u""},        {u"-5", u""},         {u"N/A", u""},      {u"12.5", u""},      {u"-$5", u""},
      {u"2147483647", u"2147483647"},          {u"2147483648", u""},                    {u"$80000000", u""},
      {u"1 500", u""},    {u"0x", u""},         {u"$", u""},
  };
  for (const auto& c : cases) {
    const Text text = Text(u"bitrate: ") + c.slice + u" kb/s";
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(ParseBitrate(text), c.result);
  }
  // The end marker may be lines away; the slice then does not read.
  EXPECT_EQ(ParseBitrate(u"bitrate: N/A\r\n  Stream #0:0: Audio: aac, 128 kb/s"), u"");
  EXPECT_EQ(ParseBitrate(u"Bitrate: 1500 kb/s"), u"");
}

TEST(TryTextToInt, SignsHexAndLimits) {
  EXPECT_EQ(TryTextToInt(u"  42"), 42);
  EXPECT_EQ(TryTextToInt(u"-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TryTextToInt(u"-$5DC"), -1500);
  EXPECT_EQ(TryTextToInt(u"0X7FFFFFFF"), 2147483647);
  EXPECT_EQ(TryTextToInt(u"42 "), std::nullopt);
  EXPECT_EQ(TryTextToInt(u""), std::nullopt);
  EXPECT_EQ(TryTextToInt(u"99999999999999999999999"), std::nullopt);
}

TEST(ParseProgress, RoundingReadingAndRange) {
  const auto at = [](const char16_t* time, uint32_t duration, const TFormatSettings& f = kInvariantFormat,
                     int32_t min = 0, int32_t max = 100) {
    return ParseProgress(Text(u"frame= 1 time=") + time + u" bitrate= 1kbits/s", duration, min, max, f);
  };
  EXPECT_EQ(at(u"2.50", 100), 2);  // t rounds half to even
  EXPECT_EQ(at(u"3.50", 100), 4);
  EXPECT_EQ(at(u"4.16e1", 100), 42);
  EXPECT_EQ(at(u"+7", 100), 7);
  EXPECT_EQ(at(u" 7. ", 100), 7);
  EXPECT_EQ(at(u".5e1", 100), 5);
  EXPECT_EQ(at(u"-3", 100), std::nullopt);
  EXPECT_EQ(at(u"41.60", 0), std::nullopt);  // no duration learned
  EXPECT_EQ(at(u"1,000", 100), std::nullopt);
  EXPECT_EQ(at(u"e5", 100), std::nullopt);
  EXPECT_EQ(at(u"5e", 100), std::nullopt);
  EXPECT_EQ(at(u"N/A", 100), std::nullopt);
  // The separators are a parameter.
  EXPECT_EQ(at(u"41.60", 83, kComma), std::nullopt);
  EXPECT_EQ(at(u"41,60", 83, kComma), 51);
  // The bar's range is passed in.
  EXPECT_EQ(at(u"5", 100, kInvariantFormat, 10, 50), std::nullopt);
  EXPECT_EQ(at(u"90", 100, kInvariantFormat, 10, 50), 50);
  // Only the first report counts.
  EXPECT_EQ(ParseProgress(u"time=10 bitrate= x\rtime=90 bitrate= x", 100, 0, 100, kInvariantFormat), 10);
  EXPECT_EQ(ParseProgress(u"Time=10 bitrate= x", 100, 0, 100, kInvariantFormat), std::nullopt);
  // 2.5000000000000000001 lies above the half: it must not round down.
  EXPECT_EQ(at(u"2.5000000000000000000001", 100), 3);
}

TEST(ParseProgress, HugeNumbersGiveTheMaximumWithoutOverflow) {
  const auto at = [](const char16_t* time, uint32_t duration) {
    return ParseProgress(Text(u"time=") + time + u" bitrate=", duration, 0, 100, kInvariantFormat);
  };
  EXPECT_EQ(at(u"2147483647", 1), 100);
  EXPECT_EQ(at(u"2147483648", 1), 100);
  EXPECT_EQ(at(u"99999999999999999999999999999999999", 4294967295u), 100);
  EXPECT_EQ(at(u"1e99999999999", 83), 100);
  EXPECT_EQ(at(u"-1e99999999999", 83), std::nullopt);
  EXPECT_EQ(at(u"1e-99999999999", 83), std::nullopt);
  EXPECT_EQ(at(u"2147483647", 4294967295u), 50);
  EXPECT_EQ(at(u"1", 4294967295u), 0);  // a position of 0 is still a position
}

// The arithmetic is the 64-bit-significand one on every build.
TEST(ParseProgress, ExtendedPrecisionHalves) {
  static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision expected");
  EXPECT_EQ(RoundHalfEven(0.5L), 0.0L);
  EXPECT_EQ(RoundHalfEven(1.5L), 2.0L);
  EXPECT_EQ(RoundHalfEven(-2.5L), -2.0L);
  EXPECT_EQ(RoundHalfEven(2.4999999999999999999L), 2.0L);
  // 7 / 8 * 100 = 87.5 exactly: to 88; 1 / 40 * 100 = 2.5: to 2.
  EXPECT_EQ(ParseProgress(u"time=7 bitrate=", 8, 0, 100, kInvariantFormat), 88);
  EXPECT_EQ(ParseProgress(u"time=1 bitrate=", 40, 0, 100, kInvariantFormat), 2);
  // 1 / 3 * 100 = 33.33..; 2 / 3 * 100 = 66.66..
  EXPECT_EQ(ParseProgress(u"time=1 bitrate=", 3, 0, 100, kInvariantFormat), 33);
  EXPECT_EQ(ParseProgress(u"time=2 bitrate=", 3, 0, 100, kInvariantFormat), 67);
}
