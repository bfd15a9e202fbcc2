// The toolkit's controls on GTK 3 widgets. Each class wraps one widget (or a
// small group of them) that the window places; the job reaches them only
// through the abstract classes of toolkit/toolkit.h.
#pragma once

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/gtk/gobject_owners_gtk.h"
#include "toolkit/pictures.h"
#include "toolkit/toolkit.h"

namespace tk::gtk {

using tk::Text;

// A caption with '&' before its shortcut letter ("&Open", "&&" for a literal
// '&') in GTK's mnemonic form ("_Open", "__" for a literal '_').
std::string MnemonicFromCaption(const Text& caption);

// A picture from the bytes of an image file of the given type ("png",
// "ico"), or nothing.
GObjectRef<GdkPixbuf> LoadPicture(const char* type, const unsigned char* bytes, unsigned long size);

// The application object: pending events, the screen cursor, message boxes,
// web addresses, and the error box for an error that escapes a handler.
class Application : public tk::TApplication {
 public:
  explicit Application(Text title);

  void ProcessMessages() override;
  tk::TCursor ScreenCursor() const override { return cursor_; }
  void SetScreenCursor(tk::TCursor cursor) override;
  void MessageBox(const Text& text, const Text& caption, tk::TMsgIcon icon) override;
  void ShowMessage(const Text& text) override;
  void OpenUrl(const Text& url) override;
  void ShowException(const Text& message) override;

  // The window that owns the message boxes.
  void SetMainWindow(GtkWindow* window) { main_window_ = window; }
  GtkWindow* MainWindow() const { return main_window_; }
  const Text& Title() const { return title_; }

  // Runs a modal dialog owned by the main window. While it runs it can be
  // ended from outside (EndModalDialogs), e.g. when the program is told to
  // stop. Returns the dialog's response.
  int RunModal(GtkDialog* dialog);
  // Answers every modal dialog that is on screen with "closed".
  void EndModalDialogs();
  // True while a modal dialog runs (the main window then waits on it).
  bool InModalDialog() const { return !modal_.empty(); }

  // Called after the screen cursor changed, for controls that carry a cursor
  // of their own (the web label's hand gives way to the hourglass).
  std::function<void(tk::TCursor)> OnCursorChanged;

  // Applies the screen cursor to one more window (one shown after it was set).
  void ApplyCursor(GtkWidget* toplevel) const;

 private:
  void ShowBox(const Text& text, const Text& caption, GtkMessageType type, const char* iconName);

  Text title_;
  tk::TCursor cursor_ = tk::crDefault;
  GtkWindow* main_window_ = nullptr;
  std::vector<GtkDialog*> modal_;
};

// The controls are made empty and given their content by Create (or their
// setters), as the window builds them from its layout.

class Button : public tk::TButton {
 public:
  Button();
  // `caption` in the '&' form.
  void Create(const Text& caption);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  GtkWidget* Widget() const { return widget_.Get(); }

  std::function<void()> OnClick;

 private:
  WidgetRef widget_;
};

class Edit : public tk::TEdit {
 public:
  Edit();
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  Text GetText() const override;
  void SetText(const Text& text) override;
  tk::TColor Color() const override { return color_; }
  void SetColor(tk::TColor color) override;
  void Repaint() override;
  GtkWidget* Widget() const { return widget_.Get(); }

 private:
  WidgetRef widget_;
  tk::TColor color_ = tk::TColor::clWindow;
};

// A picture from a set of drawings of it at several scales, shown at the size
// of its 100 % drawing scaled to a resolution. The screen's pixels decide the
// drawing: on a screen of twice the pixels (the widget's scale factor 2) the
// drawing of twice the scale fills the same space at its own pixels (cairo's
// device scale), never the 1x one doubled. It follows the scale factor when
// the window moves to another screen. An empty image when there is none.
class Image {
 public:
  Image();
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Shows the picture at dpi (96: its design size): a set in other inks
  // replaces the one before.
  void SetPictures(std::vector<tk::Picture> pictures, int dpi);
  bool HasPicture() const { return has_picture_; }
  // The scale, in per cent, of the drawing shown (0: none).
  int ShownPercent() const { return shown_percent_; }
  GtkWidget* Widget() const { return widget_.Get(); }

 private:
  void Show();

  WidgetRef widget_;
  std::vector<tk::Picture> pictures_;
  int dpi_ = tk::kDesignDpi;
  bool has_picture_ = false;
  int shown_percent_ = 0;
};

// An underlined text that reacts to clicks and shows a hand, which gives
// way to the application-wide cursor; it sizes itself to its caption.
class Label {
 public:
  Label();
  void Create(const Text& caption, Application& app);
  // Shows the hand, or the application-wide cursor while that is not the
  // default.
  void ShowCursor(tk::TCursor screenCursor);
  GtkWidget* Widget() const { return box_.Get(); }

  std::function<void()> OnClick;

 private:
  WidgetRef box_;
  GtkWidget* label_;
  Application* app_ = nullptr;
};

// A framed group of radio buttons laid out in columns, filled column by
// column.
class RadioGroup : public tk::TRadioGroup {
 public:
  RadioGroup();
  // Once: the caption and the items; none is selected.
  void Create(const Text& caption, const std::vector<Text>& items, int columns);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  GtkWidget* Widget() const { return frame_.Get(); }
  GtkWidget* Grid() const { return grid_; }

 private:
  WidgetRef frame_;
  GtkWidget* grid_;
  std::vector<GtkWidget*> buttons_;
  WidgetRef none_;  // the hidden button, in no container
};

// A frame with a caption. The window places the group's controls over it at
// positions measured from the frame's outer corner, as the layout gives them.
class GroupBox : public tk::TGroupBox {
 public:
  GroupBox();
  Text Caption() const override;
  void SetCaption(const Text& caption) override;
  GtkWidget* Widget() const { return frame_.Get(); }

 private:
  WidgetRef frame_;
  GtkWidget* label_;
  Text caption_;
};

class ProgressBar : public tk::TProgressBar {
 public:
  ProgressBar();
  // The range; the position goes to its start.
  void Create(int min, int max);
  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Position() const override { return position_; }
  void SetPosition(int position) override;
  GtkWidget* Widget() const { return widget_.Get(); }

 private:
  WidgetRef widget_;
  int min_ = 0, max_ = 100;
  int position_ = 0;
};

// A timer on the GLib main loop; its ticks arrive as events of the same loop.
class Timer : public tk::TTimer {
 public:
  Timer() = default;
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  bool Enabled() const override { return source_ != 0; }
  void SetEnabled(bool enabled) override;
  // Takes effect the next time the timer is enabled.
  void SetInterval(unsigned intervalMs) { interval_ = intervalMs; }

  std::function<void()> OnTimer;

 private:
  static gboolean Tick(gpointer self);
  unsigned interval_ = 100;
  guint source_ = 0;
};

// The window as a whole: Close asks the window to close, as the window
// manager's close box does.
class Form : public tk::TForm {
 public:
  explicit Form(GtkWindow* window) : window_(window) {}
  void Close() override;

 private:
  GtkWindow* window_;
};

// A path as the file system gives it (the file-name encoding), as text, and
// back as GTK's file functions take it.
Text FromFilename(const char* name);
std::string ToFilename(const Text& path);

// A glob that matches `pattern` in any letter case ("*.mov" -> "*.[mM][oO][vV]").
std::string CaselessGlob(const std::string& pattern);

// The window a file chooser of the program is shown over: the main window
// while it is on screen, else none.
GtkWindow* DialogParent(Application& app);

// A file chooser for opening one file. Filter is in the '|' form
// ("Description|*.ext|All Files (*.*)|*.*"); its patterns match in any case,
// and "*.*" matches every file, with or without a dot. FilterIndex counts
// from 1. A picked name without an extension that does not exist as it stands
// gets DefaultExt. The last pick is offered again next time.
class OpenDialog : public tk::TOpenDialog {
 public:
  Text Filter;
  int FilterIndex = 1;
  Text DefaultExt;
  Application* App = nullptr;  // owns the dialog; set before Execute

  bool Execute() override;
  Text FileName() const override { return file_name_; }
  void SetFileName(const Text& fileName) override { file_name_ = fileName; }

 private:
  Text file_name_;
};

}  // namespace tk::gtk
