// Reading a pass's console text without blocking (see pipe_text.h).
#include "transcoder/pipe_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace transcoder {

std::u16string ReadWaitingText(PipeBytes& pipe, ConsoleDecoder& decoder, uint32_t chunkSize) {
  std::u16string text;
  if (chunkSize == 0) return text;
  std::vector<char> buffer;  // made only once something waits
  size_t total = 0;
  while (total < kMaxBytesPerCall) {
    const size_t waiting = pipe.Waiting();
    if (waiting == 0) break;
    if (buffer.empty()) buffer.resize(size_t{chunkSize} + 1);
    // Asking for no more than what waits keeps the read from blocking.
    const size_t got = pipe.Read(buffer.data(), std::min<size_t>(chunkSize, waiting));
    if (got == 0) break;
    total += got;
    const void* zero = std::memchr(buffer.data(), 0, got);
    // If 10 bytes arrive with a zero at index 4, the first 4 are decoded and the other 6 are
    // dropped, yet all 10 count towards the limit. The zero also tells the decoder not to hold
    // back an unfinished character.
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer.data()) : got;
    decoder.Append(std::string_view(buffer.data(), length), zero != nullptr, text);
  }
  return text;
}

}  // namespace transcoder
