// The main window on Win32: builds the form's components from the layout
// data by their kind, scales them from 96 dpi to the resolution of the
// monitor it is on (and again when it moves to a monitor of another),
// composes TFlickwrightForm on them and routes the window's messages to its
// handlers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "job/flickwright_form.h"
#include "toolkit/win32/desktop_win32.h"
#include "toolkit/win32/toolkit_win32.h"
#include "window/folder_browser_win32.h"
#include "window/form_components.h"
#include "window/form_layout.h"
#include "window/form_services.h"

namespace window {

using Win32Components =
    FormComponents<tk::win32::Image, tk::win32::Label, tk::win32::GroupBox, tk::win32::Edit, tk::win32::Button,
                   tk::win32::RadioGroup, tk::win32::ProgressBar, tk::win32::Timer, tk::win32::OpenDialog>;

class MainWindow : public tk::TForm, public Win32Components {
 public:
  explicit MainWindow(tk::win32::Application& app);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, hidden, with all its components, composes the form
  // on them and runs its OnCreate. False when the window cannot be made.
  bool Create(HINSTANCE instance);
  void Show(int showCommand);

  // A movie handed to the program (a full path) is taken as if picked in the
  // open dialog, when the window is idle.
  void OpenSourceFile(const std::wstring& path);

  // Asks the window to close; the close query decides.
  void Close() override;

 private:
  // A control as made from its layout entry (kControls' order); no window
  // where it could not be made.
  struct Placed {
    HWND hwnd = nullptr;
    tk::win32::Bounds bounds{};  // the design bounds at the window's resolution
  };

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void BuildControls(HINSTANCE instance);
  void MakeFonts();
  void SetIcons();
  void LayOut();
  void ChangeDpi(int dpi, const RECT& suggested);
  void FitClient();
  void Attach();
  void Detach();
  HWND ParentWindow(layout::Parent parent) const;
  int Scale(int value) const { return layout::Scale(value, dpi_); }
  tk::win32::Bounds Scaled(const layout::ControlLayout& c) const;
  bool QueryClose();
  void ApplyAnchors();
  void ArrangeTabOrder();
  void FocusFirstControl();

  tk::win32::Application& app_;
  HWND hwnd_ = nullptr;
  HWND focus_ = nullptr;  // focused control while the window is inactive
  int dpi_ = layout::kDesignDpi;
  HINSTANCE instance_ = nullptr;
  tk::win32::IconOwner small_icon_;         // the window class's
  tk::win32::IconOwner icon_, icon_small_;  // the window's own, at its resolution
  tk::win32::FontOwner font_;
  tk::win32::FontOwner label_font_;
  bool destroyed_ = false;
  std::array<Placed, layout::kControls.size()> placed_{};
  bool fit_on_restore_ = false;  // the resolution changed while minimised
  SIZE growth_{0, 0};  // how much larger than designed the client was when the controls were last placed

  Win32FolderBrowser folder_browser_;
  NativeServices services_;
  std::unique_ptr<tk::win32::Desktop> desktop_;  // outlives the form, which tells it
  std::unique_ptr<TFlickwrightForm> form_;
};

}  // namespace window
