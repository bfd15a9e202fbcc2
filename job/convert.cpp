// The Convert command: check the inputs in a fixed order, set up the job and
// start its probe pass.
#include "job/flickwright_form.h"
#include "job/messages.h"

void TFlickwrightForm::ConvertButtonClick() {
  SourceEdit.SetText(Trim(SourceEdit.GetText()));
  if (SourceEdit.GetText().empty()) {
    ShowError(msg::kNoSource);
    return;
  }
  if (!Files.FileExists(SourceEdit.GetText())) {
    ShowError(msg::kSourceMissing);
    return;
  }
  if (!FolderBrowser.BrowseForFolder(msg::kBrowseTitle, FLastOutputDir)) return;  // cancelled: silent
  FOutputDir = FLastOutputDir;
  if (FOutputDir.empty()) {
    ShowError(msg::kNoOutputFolder);
    return;
  }
  if (!Files.DirectoryExists(FOutputDir)) {
    ShowError(msg::kFolderMissingBefore + FOutputDir + msg::kFolderMissingAfter);
    return;
  }
  if (!ToolIsValid()) {
    ShowError(msg::kToolError);
    return;
  }

  FSourceFile = SourceEdit.GetText();
  FOutputFile = MakeOutputFileName();
  FPhase = jpProbe;
  FBitrate.clear();
  FDuration = 0;
  FOutputLines.Clear();
  if (FOutputFile.empty()) return;

  ProgressGroupBox.SetCaption(msg::kJobLineBefore + FOutputFile + msg::kJobLineAfter);
  StartTranscoder();
}
