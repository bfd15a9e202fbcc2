// A headless toolkit: controls that only hold their state, and an application
// that records the messages it is asked to show. The job runs on it in tests
// exactly as it runs on a real window.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job/flickwright_form.h"
#include "toolkit/toolkit.h"

namespace headless {

using tk::Text;

// Enabled and SetEnabled on a flag, for every control that has them.
template <typename Base, bool kInitially = true>
class Switchable : public Base {
 public:
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool e) override { enabled = e; }
  bool enabled = kInitially;
};

class Button : public Switchable<tk::TButton> {};

class Edit : public Switchable<tk::TEdit> {
 public:
  Text GetText() const override { return text; }
  void SetText(const Text& t) override { text = t; }
  tk::TColor Color() const override { return color; }
  void SetColor(tk::TColor c) override { color = c; }
  void Repaint() override { ++repaints; }
  Text text;
  tk::TColor color = tk::TColor::clWindow;
  int repaints = 0;
};

class RadioGroup : public Switchable<tk::TRadioGroup> {
 public:
  int ItemIndex() const override { return index; }
  void SetItemIndex(int i) override { index = i; }
  int index = 0;
};

class GroupBox : public tk::TGroupBox {
 public:
  explicit GroupBox(Text c) : caption(std::move(c)) {}
  Text Caption() const override { return caption; }
  void SetCaption(const Text& c) override { caption = c; }
  Text caption;
};

class Bar : public tk::TProgressBar {
 public:
  int Min() const override { return min; }
  int Max() const override { return max; }
  int Position() const override { return position; }
  void SetPosition(int p) override { position = p < min ? min : (p > max ? max : p); }
  int min = 0, max = 100, position = 0;
};

class Ticker : public Switchable<tk::TTimer, false> {};

// Answers Execute from a script: each entry is a picked file name, or nothing
// for a cancelled dialog.
class FileDialog : public tk::TOpenDialog {
 public:
  bool Execute() override;
  Text FileName() const override { return fileName; }
  void SetFileName(const Text& name) override { fileName = name; }
  std::deque<std::optional<Text>> answers;
  Text fileName;
  int shown = 0;
};

// Answers each browse from a script: a folder, or nothing for Cancel.
class FolderDialog : public tk::TFolderBrowser {
 public:
  bool BrowseForFolder(const Text& title, Text& folder) override;
  std::deque<std::optional<Text>> answers;
  struct Call {
    Text title;
    Text folder;  // what the browser opened on
  };
  std::vector<Call> calls;
};

struct Message {
  Text text;
  Text caption;
  std::optional<tk::TMsgIcon> icon;  // nothing for ShowMessage
};

class App : public tk::TApplication {
 public:
  void ProcessMessages() override;
  tk::TCursor ScreenCursor() const override { return cursor; }
  void SetScreenCursor(tk::TCursor c) override { cursor = c; }
  void MessageBox(const Text& text, const Text& caption, tk::TMsgIcon icon) override;
  void ShowMessage(const Text& text) override;
  void OpenUrl(const Text& url) override { urls.push_back(url); }
  void ShowException(const Text& message) override;

  Text title = u"Flickwright";
  tk::TCursor cursor = tk::crDefault;
  std::vector<Message> messages;
  std::vector<Text> urls;
  int processMessagesCalls = 0;
  // Runs inside ProcessMessages, as a nested message would.
  std::function<void()> onProcessMessages;
  // Runs while a message is on screen (before it is recorded as closed).
  std::function<void(const Message&)> onMessage;
};

class Form : public tk::TForm {
 public:
  void Close() override;
  std::function<void(bool&)> closeQuery;
  int closeRequests = 0;
  int closed = 0;
};

// Records what the desktop is told, one entry a call, in order:
// "busy", "idle", "progress P/MAX" (P and MAX measured from the bar's
// minimum), "ended ok", "ended failed". A test may add its own entries
// (a message on screen) through Note().
class DesktopRecorder : public tk::TDesktop {
 public:
  void BusyChanged(bool busy) override;
  void ProgressChanged(int position, int min, int max) override;
  void JobEnded(bool succeeded) override;
  void Note(std::string entry) { calls.push_back(std::move(entry)); }
  std::vector<std::string> calls;
};

// All controls of one window, ready to hand to TFlickwrightForm.
struct Window {
  Form form;
  Edit SourceEdit;
  Button OpenButton;
  RadioGroup FormatRadioGroup;
  Button ConvertButton;
  Button CloseButton;
  GroupBox ProgressGroupBox{u"Convert"};
  Bar ProgressBar;
  Ticker Timer;
  FileDialog OpenDialog;
  FolderDialog FolderBrowser;
  App Application;
  DesktopRecorder Desktop;

  TFormControls Controls();
};

}  // namespace headless
