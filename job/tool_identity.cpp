// The tool check: whether the file beside the program is the transcoder tool
// it expects, by the identity the build settings give.
#include "job/tool_identity.h"

#include "job/flickwright_form.h"

bool ToolIdentityMatches(transcoder::TFileSystem& files, const std::u16string& fileName,
                         const TToolIdentity& identity) {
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

bool TFlickwrightForm::ToolIdentityMatches(const Text& FileName, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
  TToolIdentity identity = Settings.Identity;
  identity.bytes = {b1, b2, b3, b4};
  return ::ToolIdentityMatches(Files, FileName, identity);
}

bool TFlickwrightForm::ToolIsValid() {
  const Text path = FAppDir + ToolFileName;
  if (!Files.FileExists(path)) return false;  // not even opened
  const auto& b = Settings.Identity.bytes;
  return ToolIdentityMatches(path, b[0], b[1], b[2], b[3]);
}
