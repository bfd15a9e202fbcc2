// Reading a pass's pipe without blocking, against an in-memory pipe: only
// what waits is read, in chunks of the asked size, never more than the cap of
// one call, and a zero byte ends its chunk's text.
#include "transcoder/pipe_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MemoryPipe : public transcoder::PipeBytes {
 public:
  explicit MemoryPipe(std::string bytes, bool readsNothing = false)
      : bytes_(std::move(bytes)), reads_nothing_(readsNothing) {}
  size_t Waiting() override { return bytes_.size() - at_; }
  size_t Read(char* into, size_t size) override {
    if (reads_nothing_) return 0;
    const size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string bytes_;
  size_t at_ = 0;
  bool reads_nothing_;
};

// Takes bytes as Latin-1 and keeps what it was handed.
class RecordingDecoder : public transcoder::ConsoleDecoder {
 public:
  void Append(std::string_view bytes, bool endsText, std::u16string& text) override {
    for (char c : bytes) text.push_back(static_cast<unsigned char>(c));
    pieces.push_back(std::string(bytes) + (endsText ? "|" : ""));
  }
  std::vector<std::string> pieces;  // "|" marks a piece that ended its text
};

TEST(ReadWaitingText, ReadsWhatWaitsInChunksAndCutsAtZeroBytes) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t chunkSize;
    std::u16string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"nothing waits", "", 4096, u"", {}},
      {"a zero chunk size reads nothing", "abc", 0, u"", {}},
      {"chunks of the asked size, in order", "hello", 2, u"hello", {"he", "ll", "o"}},
      {"a zero byte ends its chunk's text", "ab\0cd\0efg"s, 4, u"abdg", {"ab|", "d|", "g"}},
  };
  for (const Case& c : cases) {
    MemoryPipe pipe(c.bytes);
    RecordingDecoder decoder;
    EXPECT_EQ(transcoder::ReadWaitingText(pipe, decoder, c.chunkSize), c.text) << c.what;
    EXPECT_EQ(decoder.pieces, c.pieces) << c.what;
    EXPECT_EQ(pipe.Left(), c.chunkSize == 0 ? c.bytes.size() : 0u) << c.what;
  }
}

TEST(ReadWaitingText, OneCallTakesInNoMoreThanItsCap) {
  MemoryPipe pipe(std::string(3 * transcoder::kMaxBytesPerCall, 'x'));
  RecordingDecoder decoder;
  EXPECT_EQ(transcoder::ReadWaitingText(pipe, decoder, 65536).size(), transcoder::kMaxBytesPerCall);
  EXPECT_EQ(pipe.Left(), 2 * transcoder::kMaxBytesPerCall);
}

TEST(ReadWaitingText, APipeThatSaysBytesWaitButGivesNoneEndsTheCall) {
  MemoryPipe pipe("abc", /*readsNothing=*/true);
  RecordingDecoder decoder;
  EXPECT_EQ(transcoder::ReadWaitingText(pipe, decoder, 4096), u"");
  EXPECT_TRUE(decoder.pieces.empty());
}

}  // namespace
