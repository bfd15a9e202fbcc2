// Where a UTF-8 text stops being whole (see utf8_tail.h).
#include "base/utf8_tail.h"

size_t CompleteUtf8Length(std::string_view s) {
  // Walk back over at most three continuation bytes to the lead byte.
  size_t back = 0;
  while (back < 3 && back < s.size() && (static_cast<unsigned char>(s[s.size() - 1 - back]) & 0xC0) == 0x80) {
    ++back;
  }
  if (back == s.size()) return s.size();
  const auto lead = static_cast<unsigned char>(s[s.size() - 1 - back]);
  size_t needed = 0;
  if ((lead & 0xE0) == 0xC0) {
    needed = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    needed = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    needed = 4;
  } else {
    return s.size();  // ASCII or a stray byte: nothing is unfinished
  }
  return back + 1 < needed ? s.size() - 1 - back : s.size();
}
