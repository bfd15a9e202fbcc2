// The base layer's text helpers: positions, file-name parts, numbers, UTF-8 <->
// UTF-16.
#include "base/text.h"

#include <gtest/gtest.h>

// Tries the text helpers on short literals, mostly at the edges of their input. Positions count
// from 1, and 0 means not found, which is also the answer to an empty search text or a start
// outside the text.
TEST(PosFrom, FindsFromIndexAndNothingOutside) {
  EXPECT_EQ(PosFrom(u"b", u"abcb", 2), 2);  // begins exactly at Index
  EXPECT_EQ(PosFrom(u"b", u"abcb", 3), 4);
  EXPECT_EQ(PosFrom(u"b", u"abcb", 5), 0);  // one past the last character
  EXPECT_EQ(PosFrom(u"", u"abcb", 1), 0);   // empty SubStr
  EXPECT_EQ(PosFrom(u"b", u"", 1), 0);
  EXPECT_EQ(PosFrom(u"b", u"abcb", 0), 0);  // below 1
  EXPECT_EQ(PosFrom(u"cbx", u"abcb", 1), 0);
}

TEST(Trim, RemovesControlCharactersAndSpacesOnly) {
  EXPECT_EQ(Trim(u" \t\r\n a b \x01"), u"a b");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // above 32: kept
}

TEST(FileNames, FollowThePlatformsFolderRules) {
  EXPECT_EQ(ExtractFileName(u"D:\\Clips\\a.mov", kWindowsPaths), u"a.mov");
  // With Windows rules a colon ends the folder part just as a backslash does; with POSIX rules
  // both are ordinary characters of a name.
  EXPECT_EQ(ExtractFileName(u"D:a.mov", kWindowsPaths), u"a.mov");
  EXPECT_EQ(ExtractFilePath(u"E:\\a.mov", kWindowsPaths), u"E:\\");
  EXPECT_EQ(ExtractFilePath(u"D:a.mov", kWindowsPaths), u"D:");
  EXPECT_EQ(ExtractFilePath(u"a.mov", kWindowsPaths), u"");
  EXPECT_EQ(ExtractFileName(u"/home/u/a:b.mov", kPosixPaths), u"a:b.mov");
  EXPECT_EQ(ExtractFilePath(u"/home/u/a\\b.mov", kPosixPaths), u"/home/u/");
  EXPECT_EQ(ExtractFileExt(u"my.movie.mov"), u".mov");
  EXPECT_EQ(ExtractFileExt(u"clip"), u"");
}

TEST(Utf8, RoundTripsAndReplacesMalformedInput) {
  const std::string utf8 = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xA5";  // a, a-umlaut, euro, film camera
  const Text utf16 = u"a\u00E4\u20AC\U0001F3A5";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf8ToUtf16("x\xC3"), u"x\uFFFD");        // cut short
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAFz"), u"\uFFFDz");    // overlong
  // The whole three-byte sequence gives one replacement character, not one per byte.
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");  // surrogate
  // A lone surrogate has no UTF-8 form, so the bytes of U+FFFD are written instead.
  EXPECT_EQ(Utf16ToUtf8(Text(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(IntToText, WritesPlainDecimals) {
  EXPECT_EQ(IntToText(0), u"0");
  EXPECT_EQ(IntToText(100000), u"100000");
  // The lowest 32-bit value, whose positive counterpart does not fit in 32 bits.
  EXPECT_EQ(IntToText(-2147483648LL), u"-2147483648");
}
