// Reading a pass's console text from its pipe without ever blocking, the same
// on every platform: only what waits is read, in chunks of at most the asked
// size and at most kMaxBytesPerCall bytes in one call, and a zero byte ends
// its chunk's text. The platform supplies the pipe end and the decoding of
// its console's bytes (process_posix.cpp, process_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace transcoder {

// Upper bound of what one call takes in, so that a tool that floods its
// console cannot hold the user-interface thread in one tick.
inline constexpr size_t kMaxBytesPerCall = size_t{1} << 20;

// The program's end of the pipe.
class PipeBytes {
 public:
  virtual ~PipeBytes() = default;
  // How many bytes wait; 0 when none do or the pipe cannot tell.
  virtual size_t Waiting() = 0;
  // Reads at most `size` waiting bytes; 0 when nothing could be read.
  virtual size_t Read(char* into, size_t size) = 0;
};

// The console's bytes as text.
class ConsoleDecoder {
 public:
  virtual ~ConsoleDecoder() = default;
  // Appends the text of `bytes` to `text`. Unless `endsText`, bytes that
  // begin a character not yet complete wait for the next call.
  virtual void Append(std::string_view bytes, bool endsText, std::u16string& text) = 0;
};

std::u16string ReadWaitingText(PipeBytes& pipe, ConsoleDecoder& decoder, uint32_t chunkSize);

}  // namespace transcoder
