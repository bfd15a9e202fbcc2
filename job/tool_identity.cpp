#include "job/tool_identity.h"

bool ToolIdentityMatches(tk::TFileSystem& files, const std::u16string& fileName, const ToolIdentity& identity) {
  try {
    const std::optional<std::vector<uint8_t>> block =
        files.ReadBlock(fileName, identity.blockOffset, identity.blockSize);
    if (!block || block->size() != identity.blockSize) return false;
    for (size_t k = 0; k < identity.positions.size(); ++k) {
      const uint32_t at = identity.positions[k];
      if (at >= block->size() || (*block)[at] != identity.bytes[k]) return false;
    }
    return true;
  } catch (...) {
    return false;  // a check never raises
  }
}
