// The job monitor: on every timer tick, read what the transcoder wrote, learn
// the source's duration and bitrate from the probe, move the progress bar
// during the conversion, and move the job on when a pass has ended.
#include "job/flickwright_form.h"
#include "job/messages.h"

namespace {

// Clears the re-entrancy flag on every way out of a tick, errors included.
class TickGuard {
 public:
  explicit TickGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TickGuard() { flag_ = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TFlickwrightForm::TimerTimer() {
  if (FPhase == jpIdle || FInTick) return;
  TickGuard guard(FInTick);
  Application.ProcessMessages();

  // Whether the pass has ended is asked before the pipe is read: a tool that
  // writes its last words and exits between the two would otherwise be taken
  // for ended and quiet, and those words would be lost with its pipe.
  const bool ended = TranscoderEnded();
  const Text text = ReadPipeText();
  if (text.empty()) {
    // A pass is over only on a quiet tick after its process has ended.
    if (!ended) return;
    if (FPhase == jpProbe) {
      EndTranscoder();
      FPhase = jpConvert;
      StartTranscoder();
    } else if (FPhase == jpConvert) {
      FinishJob();
    }
    return;
  }

  if (Idle()) {
    EnableControls(false);
    Application.ProcessMessages();
    if (Idle()) return;
  }

  if (FPhase == jpProbe && FDuration == 0) {
    FOutputLines.Add(text);
    FDuration = ParseDuration(FOutputLines.GetText(), Settings.Format);
    if (FBitrate.empty()) FBitrate = ParseBitrate(FOutputLines.GetText());
  } else if (FPhase == jpConvert && FDuration != 0) {
    const std::optional<int32_t> position =
        ParseProgress(text, FDuration, ProgressBar.Min(), ProgressBar.Max(), Settings.Format);
    if (position) {
      ProgressBar.SetPosition(*position);
      TellDesktopProgress();
      Application.ProcessMessages();
    }
  }
}

void TFlickwrightForm::FinishJob() {
  // The conversion's own verdict, read before anything else touches it. A
  // conversion that exited with an error has failed, whatever it left behind.
  bool exitedWithError = false;
  if (FProcess && FProcessPhase == jpConvert) {
    const transcoder::TProcessStatus status = FProcess->Status();
    exitedWithError = status.exitCode && *status.exitCode != 0;
  }

  Timer.SetEnabled(false);
  EndTranscoder();
  if (Idle()) return;  // a launch failure already reported
  if (FOutputFile.empty()) {
    EnableControls(true);
    return;
  }

  if (Files.FileExists(FOutputFile)) {
    bool empty = false;
    try {
      empty = Files.FileSizeOf(FOutputFile) == 0;
    } catch (const transcoder::EInOutError&) {
      empty = false;  // a file whose size cannot be taken is not deleted
    }
    if (empty) Files.DeleteFile(FOutputFile);
  }

  if (!exitedWithError && Files.FileExists(FOutputFile)) {
    ProgressBar.SetPosition(ProgressBar.Max());
    TellDesktopProgress();
    Desktop.JobEnded(true);
    Application.MessageBox(msg::kSuccessBefore + FOutputFile + msg::kQuoteDot, msg::kInformationCaption,
                           tk::TMsgIcon::Information);
  } else {
    Desktop.JobEnded(false);
    ShowError(msg::kFailureBefore + FSourceFile + msg::kQuoteDot);
  }

  ProgressBar.SetPosition(0);
  Application.ProcessMessages();
  FOutputFile.clear();
  EnableControls(true);
}

void TFlickwrightForm::TellDesktopProgress() {
  Desktop.ProgressChanged(ProgressBar.Position(), ProgressBar.Min(), ProgressBar.Max());
}
