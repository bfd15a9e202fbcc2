// Flickwright.dll, the transcoder front: takes the command lines the program
// builds, runs today's FFmpeg with them, and relays FFmpeg's console in the
// form the program reads.
#include <optional>
#include <string>
#include <vector>

#include "front/console_relay.h"
#include "front/conversion_report.h"
#include "front/ffmpeg_plan.h"
#include "front/platform.h"

namespace {

// Exit codes of the front's own failures, as a shell gives them.
constexpr int kNotFound = 127;
constexpr int kCannotStart = 126;
// A source that is no movie, or a movie FFmpeg cannot convert whole.
constexpr int kCannotConvert = 1;

// Relays FFmpeg's console, and reads what the conversion made from it.
class RelaySink : public front::TextSink {
 public:
  explicit RelaySink(front::ConsoleRelay::Pass pass)
      : relay_(pass, [](std::string_view text) { front::WriteOutput(text); }) {}
  void Text(std::string_view piece) override {
    relay_.Text(piece);
    report_.Feed(piece);
  }
  void Idle() override { relay_.Idle(); }
  void End() {
    relay_.End();
    report_.End();
    front::FinishOutput();
  }
  const front::ConversionReport& Report() const { return report_; }

 private:
  front::ConsoleRelay relay_;
  front::ConversionReport report_;
};

// Takes FFmpeg's listing of a movie's streams; none of it reaches the console.
class ListingSink : public front::TextSink {
 public:
  explicit ListingSink(front::StreamListing& listing) : listing_(listing) {}
  void Text(std::string_view piece) override { listing_.Feed(piece); }
  void Idle() override {}

 private:
  front::StreamListing& listing_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = front::CommandArguments(argc, argv);
  const std::vector<std::string> ffmpegs = front::FfmpegChoices(
      front::OwnFolder(), front::PathVariable(), front::kPlatformSearch, front::NativeMachine(), front::IsProgram);
  if (ffmpegs.empty()) {
    front::WriteMessage(std::string("Flickwright.dll: FFmpeg was not found. Put ") + front::kPlatformSearch.fileName +
                        " beside Flickwright.dll or in a folder on PATH.\n");
    return kNotFound;
  }
  // The first choice that starts is the one every run takes: a 64-bit FFmpeg
  // that cannot start (a damaged file, a system that runs no x64 programs)
  // gives way to the next, but one that started is never replaced, so that
  // nothing it began is done a second time by another.
  size_t chosen = 0;
  bool started = false;
  auto runFfmpeg = [&](const std::vector<std::string>& ffmpegArgs, front::TextSink& sink) {
    std::optional<int> code = front::RunFfmpeg(ffmpegs[chosen], ffmpegArgs, sink);
    while (!code && !started && chosen + 1 < ffmpegs.size()) {
      code = front::RunFfmpeg(ffmpegs[++chosen], ffmpegArgs, sink);
    }
    started = started || code.has_value();
    return code;
  };
  const front::FfmpegRun run =
      front::PlanFfmpegRun(args, [&](const std::vector<std::string>& listArgs, front::StreamListing& listing) {
        ListingSink listed(listing);
        runFfmpeg(listArgs, listed);
      });
  if (run.sourceWithoutPicture) {
    front::WriteMessage("Flickwright.dll: " + *run.sourceWithoutPicture +
                        " has no picture (no video stream): only a movie can be converted.\n");
    return kCannotConvert;
  }
  if (run.refusal) {
    front::WriteMessage("Flickwright.dll: " + *run.refusal + "\n");
    return kCannotConvert;
  }
  // The program names an output that is not there yet; FFmpeg overwrites
  // whatever is.
  const bool outputWasThere = run.expected && front::PathExists(run.expected->file);
  // The program's probe names its source and nothing else; it reads the
  // source's duration and bitrate from FFmpeg's listing.
  const bool probe = args.size() == 2 && args[0] == "-i";
  RelaySink sink(probe ? front::ConsoleRelay::Pass::kProbe : front::ConsoleRelay::Pass::kConversion);
  const std::optional<int> code = runFfmpeg(run.args, sink);
  sink.End();
  if (code && run.expected) {
    if (const std::optional<std::string> shortfall = front::Shortfall(*run.expected, sink.Report(), *code)) {
      // A file without its picture or sound is no copy of the movie. The
      // one this run wrote goes; one that was there before stays.
      const std::string& file = run.expected->file;
      std::string left;
      if (!outputWasThere && front::RemoveFile(file)) {
        left = " What FFmpeg wrote was removed.";
      } else if (front::PathExists(file)) {
        left = " " + file + " lacks it.";
      }
      front::WriteMessage("Flickwright.dll: " + *shortfall + left + "\n");
      return *code != 0 ? *code : kCannotConvert;
    }
  }
  if (!code) {
    std::string tried = ffmpegs[started ? chosen : 0];
    for (size_t i = 1; !started && i < ffmpegs.size(); ++i) tried += ", nor " + ffmpegs[i];
    front::WriteMessage("Flickwright.dll: FFmpeg could not be started: " + tried + "\n");
    return kCannotStart;
  }
  return *code;
}
