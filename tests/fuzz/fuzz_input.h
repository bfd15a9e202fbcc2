// Reading a fuzz input written as text: lines, whole numbers and UTF-8 texts,
// so that the seed corpora stay readable and the mutations stay meaningful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Takes the text up to the next line feed (or the end) off the front of `in`.
inline std::string_view TakeLine(std::string_view& in) {
  const size_t end = in.find('\n');
  const std::string_view line = in.substr(0, end);
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return line;
}

// Every whole number in `line`, "-" included; anything else separates them.
// Values beyond 64 bits saturate.
inline std::vector<int64_t> Numbers(std::string_view line) {
  std::vector<int64_t> out;
  for (size_t i = 0; i < line.size();) {
    const bool negative = line[i] == '-' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9';
    if (negative) ++i;
    if (line[i] < '0' || line[i] > '9') {
      ++i;
      continue;
    }
    uint64_t v = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      const uint64_t digit = static_cast<uint64_t>(line[i] - '0');
      v = v > (std::numeric_limits<uint64_t>::max() - digit) / 10 ? std::numeric_limits<uint64_t>::max()
                                                                  : v * 10 + digit;
    }
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const int64_t magnitude = static_cast<int64_t>(v > limit ? limit : v);
    out.push_back(negative ? -magnitude : magnitude);
  }
  return out;
}

// The n-th number of `numbers`, or `fallback`, clamped into T.
template <typename T>
T NumberAt(const std::vector<int64_t>& numbers, size_t n, T fallback) {
  if (n >= numbers.size()) return fallback;
  const int64_t v = numbers[n];
  if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

}  // namespace fuzz
