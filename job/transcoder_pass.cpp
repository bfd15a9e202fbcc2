// One pass of the transcoder: starting it (with the busy switch around the
// start), reading its pipe, polling it and ending it.
#include "job/flickwright_form.h"
#include "job/messages.h"

void TFlickwrightForm::StartTranscoder() {
  Application.ProcessMessages();
  if (FSourceFile.empty() || !Files.FileExists(FSourceFile) || FOutputFile.empty()) return;
  const transcoder::TCommandLine command = MakeCommandLine();
  ProgressBar.SetPosition(0);
  if (TranscoderRunning()) EndTranscoder();
  if (Idle()) {
    EnableControls(false);
    Application.ProcessMessages();
  }
  std::unique_ptr<transcoder::TTranscoderProcess> started = command.Empty() ? nullptr : Launcher.Start(command);
  if (started) {
    // The pass before is over: releasing it releases its pipe and handles.
    FProcess = std::move(started);
    FProcessPhase = FPhase;
    Timer.SetEnabled(true);
    return;
  }
  if (Busy()) EnableControls(true);
  ShowError(msg::kCannotStart);
}

Text TFlickwrightForm::ReadPipeText() { return FProcess ? FProcess->ReadPipeText(FReadChunkSize) : Text(); }

bool TFlickwrightForm::TranscoderRunning() { return FProcess && FProcess->Status().running; }

bool TFlickwrightForm::TranscoderEnded() { return FProcess && !FProcess->Status().running; }

void TFlickwrightForm::EndTranscoder() {
  if (FProcess) FProcess->End();
}
