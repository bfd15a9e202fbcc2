// The check that the file beside the program is the expected transcoder tool:
// four bytes at four fixed positions of a block at a fixed offset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "transcoder/files.h"

struct TToolIdentity {
  uint64_t blockOffset;
  uint32_t blockSize;
  std::array<uint32_t, 4> positions;  // inside the block
  std::array<uint8_t, 4> bytes;       // expected values
};

// True only when the file can be opened read-only, holds the whole block and
// carries the four expected bytes. Never raises; every failure gives False.
bool ToolIdentityMatches(transcoder::TFileSystem& files, const std::u16string& fileName, const TToolIdentity& identity);
