// The job record's life, the busy switch, and the window's small handlers.
#include "job/flickwright_form.h"
#include "job/messages.h"

void TTextList::Add(TextView entry) {
  text_.append(entry);
  text_.append(u"\r\n");
  ++count_;
}

void TTextList::Clear() {
  text_.clear();
  count_ = 0;
}

tk::TDesktop& NoDesktop() {
  class Quiet : public tk::TDesktop {
   public:
    void BusyChanged(bool) override {}
    void ProgressChanged(int, int, int) override {}
    void JobEnded(bool) override {}
  };
  static Quiet quiet;
  return quiet;
}

TFlickwrightForm::TFlickwrightForm(const TFormControls& c, const TFormServices& s, TFormSettings settings)
    : TFormControls(c), TFormServices(s), Settings(std::move(settings)) {}

TFlickwrightForm::~TFlickwrightForm() = default;

void TFlickwrightForm::FormCreate() {
  FLastOutputDir.clear();
  FOutputFile.clear();
  FSourceFile.clear();
  FBitrate.clear();
  FInTick = false;
  FPhase = jpIdle;
  FDuration = 0;
  FReadChunkSize = 4096;
  FOutputLines.Clear();
  FAppDir = ExtractFilePath(Settings.ExeName, Settings.Paths);
}

void TFlickwrightForm::FormDestroy() {
  // Nothing may stop the window from going away: failures are swallowed.
  try {
    if (TranscoderRunning()) EndTranscoder();
  } catch (...) {
  }
  FOutputLines.Clear();
}

void TFlickwrightForm::FormCloseQuery(bool& CanClose) { CanClose = CloseButton.Enabled(); }

void TFlickwrightForm::CloseButtonClick() { Form.Close(); }

void TFlickwrightForm::WWWLabelClick() { Application.OpenUrl(Settings.WebUrl); }

void TFlickwrightForm::OpenButtonClick() {
  if (!OpenDialog.Execute()) return;
  TakeSourceFile(OpenDialog.FileName());
}

bool TFlickwrightForm::OpenSourceFile(const Text& FileName) {
  // The controls a pick could change are disabled while a job runs.
  if (Busy() || !OpenButton.Enabled()) return false;
  if (FileName.empty() || !Files.FileExists(FileName)) return false;
  OpenDialog.SetFileName(FileName);
  TakeSourceFile(FileName);
  return true;
}

void TFlickwrightForm::TakeSourceFile(const Text& FileName) {
  SourceEdit.SetText(FileName);
  // Only the first pick before any output folder is known seeds it.
  if (FOutputDir.empty()) {
    FLastOutputDir = ExtractFilePath(FileName, Settings.Paths);
    FOutputDir = FLastOutputDir;
  }
}

void TFlickwrightForm::EnableControls(bool Enabled) {
  OpenButton.SetEnabled(Enabled);
  ConvertButton.SetEnabled(Enabled);
  FormatRadioGroup.SetEnabled(Enabled);
  SourceEdit.SetEnabled(Enabled);
  CloseButton.SetEnabled(Enabled);
  Application.SetScreenCursor(Enabled ? tk::crDefault : tk::crHourGlass);
  ProgressBar.SetPosition(0);
  SourceEdit.SetColor(Enabled ? tk::TColor::clWindow : tk::TColor::clBtnFace);
  // While busy the job line stays on screen.
  if (Enabled) ProgressGroupBox.SetCaption(msg::kIdleCaption);
  SourceEdit.Repaint();
  // Last, once the window itself has switched.
  Desktop.BusyChanged(!Enabled);
}

void TFlickwrightForm::ShowError(const Text& text) {
  Application.MessageBox(text, msg::kErrorCaption, tk::TMsgIcon::Error);
}
