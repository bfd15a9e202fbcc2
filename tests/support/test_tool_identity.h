// The tool identity the job tests and fuzz targets check the tool file
// against, and a tool file's bytes that carry it. Needs no test framework.
#pragma once

#include <cstdint>
#include <vector>

#include "job/tool_identity.h"

// An identity small enough to write by hand: bytes 0x11 0x22 0x33 0x44 at
// positions 0, 2, 5 and 7 of the 8-byte block at offset 4.
inline constexpr TToolIdentity kTestIdentity{4, 8, {0, 2, 5, 7}, {0x11, 0x22, 0x33, 0x44}};

inline std::vector<uint8_t> GoodToolBytes() {
  std::vector<uint8_t> bytes(16, 0);
  bytes[4 + 0] = 0x11;
  bytes[4 + 2] = 0x22;
  bytes[4 + 5] = 0x33;
  bytes[4 + 7] = 0x44;
  return bytes;
}
