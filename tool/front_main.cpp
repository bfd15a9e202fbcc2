// Flickwright.dll, the transcoder front: takes the command lines the program
// builds, runs today's FFmpeg with them, and relays FFmpeg's console in the
// form the program reads.
#include <optional>
#include <string>
#include <vector>

#include "tool/console_relay.h"
#include "tool/front_options.h"
#include "tool/front_platform.h"

namespace {

// Exit codes of the front's own failures, as a shell gives them.
constexpr int kNotFound = 127;
constexpr int kCannotStart = 126;

class RelaySink : public front::TextSink {
 public:
  void Text(std::string_view piece) override { relay_.Text(piece); }
  void Idle() override { relay_.Idle(); }
  void End() {
    relay_.End();
    front::FinishOutput();
  }

 private:
  front::ConsoleRelay relay_{[](std::string_view text) { front::WriteOutput(text); }};
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = front::CommandArguments(argc, argv);
  const std::optional<std::string> ffmpeg =
      front::FindTranscoder(front::OwnFolder(), front::PathVariable(), front::kPlatformSearch, front::IsProgram);
  if (!ffmpeg) {
    front::WriteMessage(std::string("Flickwright.dll: FFmpeg was not found. Put ") + front::kPlatformSearch.fileName +
                        " beside Flickwright.dll or in a folder on PATH.\n");
    return kNotFound;
  }
  RelaySink sink;
  const std::optional<int> code = front::RunTranscoder(*ffmpeg, front::TranscoderArguments(args), sink);
  sink.End();
  if (!code) {
    front::WriteMessage("Flickwright.dll: FFmpeg could not be started: " + *ffmpeg + "\n");
    return kCannotStart;
  }
  return *code;
}
