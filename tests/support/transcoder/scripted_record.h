// Reads back what the scripted transcoder recorded of how it was started (see
// scripted_transcoder.cpp): one entry per run, in order, each a list of UTF-8
// items.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scripted {

using StartRecord = std::vector<std::string>;

inline std::vector<StartRecord> ParseRecords(const std::string& data) {
  std::vector<StartRecord> records;
  std::size_t at = 0;
  auto number = [&](char end) {
    const std::size_t stop = data.find(end, at);
    if (stop == std::string::npos) return std::string::npos;
    const std::size_t n = std::stoul(data.substr(at, stop - at));
    at = stop + 1;
    return n;
  };
  while (at < data.size()) {
    const std::size_t count = number('\n');
    if (count == std::string::npos) break;
    StartRecord record;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t length = number(':');
      if (length == std::string::npos || at + length + 1 > data.size()) return records;
      record.push_back(data.substr(at, length));
      at += length + 1;
    }
    records.push_back(record);
  }
  return records;
}

// `path` is a narrow name the standard library can open.
inline std::vector<StartRecord> ReadRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ParseRecords(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace scripted
