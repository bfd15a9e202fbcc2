// The small widget layer the window is written against. Each platform
// (toolkit/win32, toolkit/gtk) implements these classes on real controls; the
// tests use a headless implementation. Only what the program needs is here.
#pragma once

#include <exception>
#include <functional>

#include "base/text.h"

namespace tk {

using ::Text;

// Values of the application-wide cursor.
enum TCursor : int { crDefault = 0, crHourGlass = -11, crHandPoint = -21 };

// The two system colours the source box switches between.
enum class TColor { clWindow, clBtnFace };

// Icon of a message box.
enum class TMsgIcon { Error, Information };

// What can be enabled and disabled: the controls, and the timer.
class TControl {
 public:
  virtual ~TControl() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class TButton : public TControl {};

class TEdit : public TControl {
 public:
  virtual Text GetText() const = 0;
  virtual void SetText(const Text& text) = 0;
  virtual TColor Color() const = 0;
  virtual void SetColor(TColor color) = 0;
  // Paints the control at once, before the next message is handled.
  virtual void Repaint() = 0;
};

class TRadioGroup : public TControl {
 public:
  // -1 when no item is selected.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
};

class TGroupBox {
 public:
  virtual ~TGroupBox() = default;
  virtual Text Caption() const = 0;
  virtual void SetCaption(const Text& caption) = 0;
};

class TProgressBar {
 public:
  virtual ~TProgressBar() = default;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
};

// Ticks while it is enabled.
class TTimer : public TControl {};

class TOpenDialog {
 public:
  virtual ~TOpenDialog() = default;
  // Shows the dialog modally; True when the user picked a file.
  virtual bool Execute() = 0;
  virtual Text FileName() const = 0;
  // The name the dialog offers next time, as after a pick.
  virtual void SetFileName(const Text& fileName) = 0;
};

// The output folder browser: opens on Folder; True only when the user
// confirmed a folder with a file-system path, which then replaces Folder.
// On False, Folder is left exactly as it was.
class TFolderBrowser {
 public:
  virtual ~TFolderBrowser() = default;
  virtual bool BrowseForFolder(const Text& title, Text& folder) = 0;
};

// The window as a whole.
class TForm {
 public:
  virtual ~TForm() = default;
  // Asks the window to close; the close query decides.
  virtual void Close() = 0;
};

// The application object and the screen.
class TApplication {
 public:
  virtual ~TApplication() = default;
  // Dispatches the messages that are waiting (nested timer ticks among them)
  // and returns.
  virtual void ProcessMessages() = 0;
  // The application-wide cursor, over every window of the program.
  virtual TCursor ScreenCursor() const = 0;
  virtual void SetScreenCursor(TCursor cursor) = 0;
  // A modal message owned by the main window, with one OK button.
  virtual void MessageBox(const Text& text, const Text& caption, TMsgIcon icon) = 0;
  // A modal message with the application title as caption and no icon.
  virtual void ShowMessage(const Text& text) = 0;
  // The error box: a modal message with the application title as caption
  // and the error icon, for an error that escaped a handler.
  virtual void ShowException(const Text& message) = 0;
  // Opens a web address with the user's default handler; failures are ignored.
  virtual void OpenUrl(const Text& url) = 0;
};

// The desktop outside the window, told about the job: its progress (on the
// taskbar button or in the dock), that the computer must not go to sleep
// while it runs, and its end (attention asked when the window is not in
// front). Each call only informs: where the desktop offers none of it,
// nothing happens, and nothing it does may fail the job.
class TDesktop {
 public:
  virtual ~TDesktop() = default;
  // The busy switch: true when the window turned busy for a job, false when
  // it turned idle again (on every way a job ends).
  virtual void BusyChanged(bool busy) = 0;
  // The progress bar moved while busy: position lies within [min, max].
  virtual void ProgressChanged(int position, int min, int max) = 0;
  // The job ended and its message is about to be shown; false when it
  // failed (the desktop may show so until the window turns idle).
  virtual void JobEnded(bool succeeded) = 0;
};

// Runs one of the window's handlers, as every window (and the headless one
// of the tests) does: an error that escapes it is shown in the error box and
// goes no further, so the window and its message loop carry on. False when
// the handler raised.
inline bool RunHandler(TApplication& app, const std::function<void()>& handler) {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    app.ShowException(Utf8ToUtf16(error.what()));
  } catch (...) {
    app.ShowException(u"Unknown error.");
  }
  return false;
}

}  // namespace tk
