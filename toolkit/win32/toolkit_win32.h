// The toolkit's controls on real Win32 controls (common controls 6), the
// application object with its message loop, and the helpers the window uses
// to build itself. One small source file per control kind.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <ole2.h>
#include <wincodec.h>
// clang-format on
// The toolkit's TApplication::MessageBox is a name of its own, not the
// character-set macro of <windows.h>; the Win32 call is spelt ::MessageBoxW.
#undef MessageBox

#include <functional>
#include <string>
#include <vector>

#include "base/wide_win32.h"
#include "toolkit/pictures.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/gdi_owners_win32.h"

namespace tk::win32 {

// The whole text of a window.
std::wstring WindowText(HWND hwnd);

// A rectangle in a parent's client area: left, top, width, height.
struct Bounds {
  int left, top, width, height;
};

// Creates a child window with the given class, style and font.
HWND CreateChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent,
                 const Bounds& bounds, int id, HFONT font);

// Moves a child window to bounds and gives it a font (the font of another
// resolution): it redraws with both.
void Place(HWND hwnd, const Bounds& bounds, HFONT font);

// The system's resolution: the primary monitor's when the program started.
int SystemDpi();
// The resolution of the monitor a window is on (Windows 10 1607 and later),
// else the system's.
int WindowDpi(HWND hwnd);
// The window rectangle around a client area of width x height, with the frame
// of that style at that resolution (the frame at the system's before Windows
// 10 1607).
RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);
// A system metric (GetSystemMetrics) at that resolution, where the system
// can tell it.
int SystemMetric(int index, int dpi);
// Asks the system to scale a per-monitor (v1) window's frame with its
// monitor; from WM_NCCREATE.
void EnableNonClientScaling(HWND hwnd);

// What every control window of the toolkit carries: its object is found from
// its handle, so the owning window routes notifications, colours and cursors
// to it without knowing its kind.
class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  HWND Handle() const { return hwnd_; }
  static Control* FromHandle(HWND hwnd);

  // A WM_COMMAND notification from the control (BN_CLICKED, STN_CLICKED...).
  virtual void Command(WORD /*code*/, HWND /*from*/) {}
  // WM_CTLCOLOR*: the brush to paint with, or nullptr for the default.
  virtual HBRUSH CtlColor(HDC /*dc*/) { return nullptr; }
  // The control's own cursor, or nullptr for its class cursor.
  virtual HCURSOR Cursor() const { return nullptr; }

 protected:
  // Binds the window to this object (also used for the parts of a control,
  // such as the buttons of a radio group).
  void Bind(HWND hwnd);
  HWND hwnd_ = nullptr;
};

// The application: message loop, Application.ProcessMessages, the
// application-wide cursor, message boxes and the error box for an error that
// escapes an event handler.
class Application : public tk::TApplication {
 public:
  explicit Application(std::wstring title);

  const std::wstring& Title() const { return title_; }
  void SetMainWindow(HWND hwnd) { main_ = hwnd; }
  HWND MainWindow() const { return main_; }

  // Runs the message loop until the main window has been closed.
  int Run();
  bool Terminated() const { return terminated_; }

  // WM_SETCURSOR of any window of the program: sets the application-wide
  // cursor and answers true, or answers false while it is the default.
  bool ApplyScreenCursor();

  void ProcessMessages() override;
  tk::TCursor ScreenCursor() const override { return cursor_; }
  void SetScreenCursor(tk::TCursor cursor) override;
  void MessageBox(const tk::Text& text, const tk::Text& caption, tk::TMsgIcon icon) override;
  void ShowMessage(const tk::Text& text) override;
  void OpenUrl(const tk::Text& url) override;
  void ShowException(const tk::Text& message) override;

 private:
  void HandleMessage(MSG& msg);

  std::wstring title_;
  HWND main_ = nullptr;
  tk::TCursor cursor_ = tk::crDefault;
  bool terminated_ = false;
  int exit_code_ = 0;
};

// A push button. Enter on a focused button clicks it, as Space does.
class Button : public tk::TButton, public Control {
 public:
  void Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font, bool tabStop);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  void Command(WORD code, HWND from) override;

  std::function<void()> OnClick;
};

// A single-line edit whose background is one of two system colours.
class Edit : public tk::TEdit, public Control {
 public:
  void Create(HWND parent, const Bounds& bounds, int id, HFONT font, bool tabStop);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  tk::Text GetText() const override;
  void SetText(const tk::Text& text) override;
  tk::TColor Color() const override { return color_; }
  void SetColor(tk::TColor color) override;
  void Repaint() override;
  HBRUSH CtlColor(HDC dc) override;

 private:
  tk::TColor color_ = tk::TColor::clWindow;
};

// A group box that is also the parent of the controls inside it.
class GroupBox : public tk::TGroupBox, public Control {
 public:
  void Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font);
  tk::Text Caption() const override;
  void SetCaption(const tk::Text& caption) override;
};

// Makes a group box window a container: it paints its own background, and it
// passes the notifications of its children on to the top-level window.
void MakeContainer(HWND groupBox);

// A group box of radio buttons laid out in columns, filled column by column.
// Only the checked button is a tab stop, so Tab enters the group on it.
class RadioGroup : public tk::TRadioGroup, public Control {
 public:
  // The margins inside the group are given at 96 dpi and scaled to dpi.
  void Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font,
              const std::wstring* items, int count, int columns, int firstItemId, int dpi = kDesignDpi);
  // Moves the group and lays its buttons out again, with the font of dpi.
  void Place(const Bounds& bounds, HFONT font, int dpi);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  void Command(WORD code, HWND from) override;
  HWND Item(int index) const { return items_[index]; }
  int Count() const { return count_; }

 private:
  void UpdateTabStop();
  void Arrange(const Bounds& bounds, HFONT font, int dpi);
  static constexpr int kMaxItems = 16;
  HWND items_[kMaxItems] = {};
  int count_ = 0;
  int columns_ = 1;
};

class ProgressBar : public tk::TProgressBar, public Control {
 public:
  void Create(HWND parent, const Bounds& bounds, int id, int min, int max);
  int Min() const override;
  int Max() const override;
  int Position() const override;
  void SetPosition(int position) override;
};

// A static text that reacts to clicks, with its own font and cursor; it sizes
// itself to its caption.
class Label : public Control {
 public:
  void Create(HWND parent, int left, int top, const std::wstring& caption, int id, HFONT font, HCURSOR cursor);
  // Moves the label and sizes it to its caption in another font.
  void Place(int left, int top, HFONT font);
  void Command(WORD code, HWND from) override;
  HCURSOR Cursor() const override { return cursor_; }

  std::function<void()> OnClick;

 private:
  HCURSOR cursor_ = nullptr;
};

// A drawing of a picture held as a resource of the module (no bytes when
// there is no such resource).
tk::Picture ResourcePicture(HMODULE module, const wchar_t* name, const wchar_t* type, int percent);

// A picture drawn with its alpha channel over the parent's background, from a
// set of drawings of it at several scales. At a resolution the control takes
// the 100 % drawing's size scaled, and shows the drawing tk::ChoosePicture
// picks, scaled to that size where it was made for another.
class Image : public Control {
 public:
  // False when no picture can be shown (the control is then empty).
  bool Create(HWND parent, int left, int top, std::vector<tk::Picture> pictures, int dpi, int id);
  // Moves the control and shows the picture of another resolution.
  bool Place(int left, int top, int dpi);
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }
  // The scale, in per cent, of the drawing shown (0: none).
  int ShownPercent() const { return shown_percent_; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool Load(int dpi);
  void Paint(HDC dc);
  std::vector<tk::Picture> pictures_;
  BitmapOwner bitmap_;  // 32-bit premultiplied BGRA
  int width_ = 0, height_ = 0;
  int shown_percent_ = 0;
};

// The 100 ms timer: WM_TIMER messages of the owner window while enabled.
class Timer : public tk::TTimer {
 public:
  ~Timer() override;
  void Attach(HWND owner, UINT_PTR id, UINT intervalMs);
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  // Called by the owner on WM_TIMER with its id.
  void Tick();
  UINT_PTR Id() const { return id_; }

  std::function<void()> OnTimer;

 private:
  HWND owner_ = nullptr;
  UINT_PTR id_ = 0;
  UINT interval_ = 100;
  bool enabled_ = false;
};

// The file-open dialog. It remembers the picked file name and offers it as
// the initial name the next time.
class OpenDialog : public tk::TOpenDialog {
 public:
  // "Description|Pattern|..." as the toolkit writes filters.
  std::wstring Filter;
  int FilterIndex = 1;
  std::wstring DefaultExt;
  DWORD Flags = 0;  // OFN_* options
  HWND Owner = nullptr;

  bool Execute() override;
  tk::Text FileName() const override { return FromWide(file_name_); }
  void SetFileName(const tk::Text& fileName) override { file_name_ = ToWide(fileName); }

 private:
  std::wstring file_name_;
};

}  // namespace tk::win32
