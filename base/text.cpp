// The job's text helpers on UTF-16 text (see text.h).
#include "base/text.h"

// Trims, searches, splits and converts UTF-16 text for the job logic, with no state kept between
// calls. The two path functions share NameStart, so for the same path and rules the folder part
// and the name part join back to the whole path. Both converters work one code point at a time:
// they decode it, put U+FFFD in place of what is malformed, and encode it in the other form.
Text Trim(TextView s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && s[b] <= 32) ++b;
  while (e > b && s[e - 1] <= 32) --e;
  return Text(s.substr(b, e - b));
}

int32_t PosFrom(TextView SubStr, TextView S, int32_t Index) {
  // The test for Index below 1 comes before the cast, which would turn a negative number into a
  // huge one. Index 1 is offset 0: looking for "b" in "abcb" from 3 searches from offset 2, finds
  // offset 3 and returns 4.
  if (SubStr.empty() || Index < 1 || static_cast<size_t>(Index) > S.size()) return 0;
  const size_t p = S.find(SubStr, static_cast<size_t>(Index) - 1);
  return p == TextView::npos ? 0 : static_cast<int32_t>(p + 1);
}

namespace {

// Position just behind the last folder delimiter (or drive colon), 0 if none.
size_t NameStart(TextView path, const PathRules& rules) {
  // i is the position just behind the character looked at, so it can be returned as it is. With
  // the Windows rules "C:\a.b" gives 3 and "C:a.b" gives 2.
  for (size_t i = path.size(); i > 0; --i) {
    const char16_t c = path[i - 1];
    if (c == rules.delimiter || (rules.drives && c == u':')) return i;
  }
  return 0;
}

}  // namespace

Text ExtractFileName(TextView path, const PathRules& rules) { return Text(path.substr(NameStart(path, rules))); }

Text ExtractFilePath(TextView path, const PathRules& rules) { return Text(path.substr(0, NameStart(path, rules))); }

Text ExtractFileExt(TextView name) {
  // The whole text is searched, so pass a bare name: for "a.b\c" the result would be ".b\c".
  const size_t dot = name.rfind(u'.');
  return dot == TextView::npos ? Text() : Text(name.substr(dot));
}

Text IntToText(int64_t value) {
  const bool negative = value < 0;
  // Work on the magnitude as unsigned so the most negative value is safe.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  Text digits;
  // The body runs once even for 0, which gives "0". Digits come lowest first, so each goes to the
  // front: 120 grows as "0", "20", "120".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

Text Ascii(std::string_view s) { return Text(s.begin(), s.end()); }

Text Utf8ToUtf16(std::string_view s) {
  Text out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra = 0;
    uint32_t cp = 0;
    // The smallest code point that needs this sequence length. A lower result is an overlong form:
    // C0 80 decodes to 0, below 0x80, and is refused.
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) break;
      cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    if (j - i != static_cast<size_t>(extra) + 1 || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Decoding resumes at the byte that broke the sequence, so that byte is not lost: E2 82 41
      // gives one U+FFFD and then "A".
      i = (j > i + 1) ? j : i + 1;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper bits give D83D and its lower ten give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(TextView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
