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
// A source that is no movie.
constexpr int kNoPicture = 1;

class RelaySink : public tool::TextSink {
 public:
  void Text(std::string_view piece) override { relay_.Text(piece); }
  void Idle() override { relay_.Idle(); }
  void End() {
    relay_.End();
    tool::FinishOutput();
  }

 private:
  tool::ConsoleRelay relay_{[](std::string_view text) { tool::WriteOutput(text); }};
};

// Takes FFmpeg's listing of a movie's streams; none of it reaches the console.
class ListingSink : public tool::TextSink {
 public:
  explicit ListingSink(tool::StreamListing& listing) : listing_(listing) {}
  void Text(std::string_view piece) override { listing_.Feed(piece); }
  void Idle() override {}

 private:
  tool::StreamListing& listing_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = tool::CommandArguments(argc, argv);
  const std::vector<std::string> ffmpegs = tool::TranscoderChoices(
      tool::OwnFolder(), tool::PathVariable(), tool::kPlatformSearch, tool::NativeMachine(), tool::IsProgram);
  if (ffmpegs.empty()) {
    tool::WriteMessage(std::string("Flickwright.dll: FFmpeg was not found. Put ") + tool::kPlatformSearch.fileName +
                       " beside Flickwright.dll or in a folder on PATH.\n");
    return kNotFound;
  }
  // The first choice that starts is the one every run takes: a 64-bit FFmpeg
  // that cannot start (a damaged file, a system that runs no x64 programs)
  // gives way to the next, but one that started is never replaced, so that
  // nothing it began is done a second time by another.
  size_t chosen = 0;
  bool started = false;
  auto runTranscoder = [&](const std::vector<std::string>& ffmpegArgs, tool::TextSink& sink) {
    std::optional<int> code = tool::RunTranscoder(ffmpegs[chosen], ffmpegArgs, sink);
    while (!code && !started && chosen + 1 < ffmpegs.size()) {
      code = tool::RunTranscoder(ffmpegs[++chosen], ffmpegArgs, sink);
    }
    started = started || code.has_value();
    return code;
  };
  const tool::TranscoderRun run =
      tool::PlanTranscoderRun(args, [&](const std::vector<std::string>& listArgs, tool::StreamListing& listing) {
        ListingSink listed(listing);
        runTranscoder(listArgs, listed);
      });
  if (run.sourceWithoutPicture) {
    tool::WriteMessage("Flickwright.dll: " + *run.sourceWithoutPicture +
                       " has no picture (no video stream): only a movie can be converted.\n");
    return kNoPicture;
  }
  RelaySink sink;
  const std::optional<int> code = runTranscoder(run.args, sink);
  sink.End();
  if (!code) {
    std::string tried = ffmpegs[started ? chosen : 0];
    for (size_t i = 1; !started && i < ffmpegs.size(); ++i) tried += ", nor " + ffmpegs[i];
    tool::WriteMessage("Flickwright.dll: FFmpeg could not be started: " + tried + "\n");
    return kCannotStart;
  }
  return *code;
}
