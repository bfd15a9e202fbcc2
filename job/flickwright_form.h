// TFlickwrightForm: the main window's job logic. It owns the job record and
// carries one conversion from the Convert command to its result message. It
// reaches controls, dialogs, files and the transcoder only through the
// toolkit, file-system and process interfaces, so it runs the same on every
// platform and, with fakes, in unit tests.
#pragma once

#include <cstdint>
#include <memory>

#include "base/text.h"
#include "job/formats.h"
#include "job/parsing.h"
#include "job/tool_identity.h"
#include "toolkit/toolkit.h"
#include "transcoder/files.h"
#include "transcoder/process.h"

// Phase of the job, held in FPhase.
enum TJobPhase : int32_t { jpIdle = 0, jpProbe = 1, jpConvert = 2 };

// The file name of the transcoder tool, looked for beside the program.
inline constexpr char16_t ToolFileName[] = u"Flickwright.dll";

// The controls and dialogs the window builds and the job uses.
struct TFormControls {
  tk::TForm& Form;
  tk::TEdit& SourceEdit;
  tk::TButton& OpenButton;
  tk::TRadioGroup& FormatRadioGroup;
  tk::TButton& ConvertButton;
  tk::TButton& CloseButton;
  tk::TGroupBox& ProgressGroupBox;
  tk::TProgressBar& ProgressBar;
  tk::TTimer& Timer;
  tk::TOpenDialog& OpenDialog;
};

// A desktop that hears nothing, for a form run where there is none to tell
// (the front's tests and the benchmarks).
tk::TDesktop& NoDesktop();

// What the window reaches outside its controls.
struct TFormServices {
  tk::TApplication& Application;
  transcoder::TFileSystem& Files;
  tk::TFolderBrowser& FolderBrowser;
  transcoder::TTranscoderLauncher& Launcher;
  tk::TDesktop& Desktop = NoDesktop();  // told of the busy switch, the bar and the job's end
};

// Build and platform settings the window is created with.
struct TFormSettings {
  Text ExeName;            // full path of the running program
  Text WebUrl;             // opened by the web label
  PathRules Paths;         // the platform's folder rules
  TToolIdentity Identity;  // what the tool file must carry
  TFormatSettings Format;  // separators the tool's numbers are read with
};

// The text collected from the probe pass: entries in the order they were
// added, each followed by a carriage return and a line feed.
class TTextList {
 public:
  void Add(TextView entry);
  void Clear();
  int Count() const { return count_; }
  // All entries as one text.
  const Text& GetText() const { return text_; }

 private:
  Text text_;
  int count_ = 0;
};

// Video bitrate in kb/s from the learned bitrate text.
int32_t VideoBitrate(TextView FBitrate);

// The command line of a pass, or an empty one when none applies.
transcoder::TCommandLine BuildCommandLine(TextView toolPath, TextView sourceFile, TextView outputFile, TJobPhase phase,
                                          int formatIndex, TextView bitrate);

// The form reaches its controls and services by their own names (SourceEdit,
// Application...): it holds the two lists it is given, privately.
class TFlickwrightForm : private TFormControls, private TFormServices {
 public:
  TFlickwrightForm(const TFormControls& controls, const TFormServices& services, TFormSettings settings);
  ~TFlickwrightForm();
  TFlickwrightForm(const TFlickwrightForm&) = delete;
  TFlickwrightForm& operator=(const TFlickwrightForm&) = delete;

  // Event handlers, wired by the window.
  void CloseButtonClick();
  void ConvertButtonClick();
  void FormCloseQuery(bool& CanClose);
  void FormCreate();
  void FormDestroy();
  void OpenButtonClick();
  void TimerTimer();
  void WWWLabelClick();

  // A movie handed to the program from outside (on its command line, or
  // dropped on the window) is taken exactly as if it had been picked in the
  // open dialog, but only while the window is idle and only when it names an
  // existing file; anything else changes nothing. True when it was taken.
  bool OpenSourceFile(const Text& FileName);

  // The busy switch's state. The window is idle exactly while its Convert
  // button is enabled: EnableControls switches it with the other controls,
  // and tells the desktop (and through it the window) last.
  bool Idle() const { return ConvertButton.Enabled(); }
  bool Busy() const { return !Idle(); }

 private:
  friend struct FormAccess;  // tests read and set the job record

  Text MakeOutputFileName();
  transcoder::TCommandLine MakeCommandLine() const;
  bool ToolIdentityMatches(const Text& FileName, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
  bool ToolIsValid();
  void StartTranscoder();
  Text ReadPipeText();
  bool TranscoderRunning();
  bool TranscoderEnded();
  void EndTranscoder();
  void EnableControls(bool Enabled);
  void TakeSourceFile(const Text& FileName);
  void FinishJob();
  void ShowError(const Text& text);
  void TellDesktopProgress();

  const TFormSettings Settings;

  // The job record.
  Text FAppDir;
  Text FLastOutputDir;
  Text FOutputDir;
  Text FSourceFile;
  Text FOutputFile;
  // The pass started last: its pipe and process. Replaced at every successful
  // pass start; after the pass it still answers for the ended process.
  std::unique_ptr<transcoder::TTranscoderProcess> FProcess;
  TJobPhase FProcessPhase = jpIdle;  // the phase FProcess was started for
  uint32_t FReadChunkSize = 0;
  bool FInTick = false;
  TJobPhase FPhase = jpIdle;
  Text FBitrate;
  uint32_t FDuration = 0;
  TTextList FOutputLines;
};
