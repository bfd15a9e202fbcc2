// The main window on Win32: builds the form's components from the layout
// data by their kind, scales them from 96 dpi to the screen's, composes
// TFlickwrightForm on them and routes the window's messages to its handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "job/flickwright_form.h"
#include "toolkit/win32/desktop_win32.h"
#include "toolkit/win32/toolkit_win32.h"
#include "window/folder_browser_win32.h"
#include "window/form_components.h"
#include "window/form_layout.h"
#include "window/form_services.h"

using Win32Components = TFormComponents<tkw::Image, tkw::Label, tkw::GroupBox, tkw::Edit, tkw::Button, tkw::RadioGroup,
                                        tkw::ProgressBar, tkw::Timer, tkw::OpenDialog>;

class MainWindow : public tk::TForm, public Win32Components {
 public:
  explicit MainWindow(tkw::Application& app);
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
  struct Placed {
    HWND hwnd;
    tkw::Bounds bounds;  // scaled design bounds
    uint8_t anchors;
    layout::Parent parent;
    bool isGroup;
  };

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void BuildControls(HINSTANCE instance);
  void Attach();
  void Detach();
  HWND ParentWindow(layout::Parent parent) const;
  int Scale(int value) const { return layout::Scale(value, dpi_); }
  tkw::Bounds Scaled(const layout::ControlLayout& c) const;
  bool QueryClose();
  void ApplyAnchors();
  void ArrangeTabOrder();
  void FocusFirstControl();

  tkw::Application& app_;
  HWND hwnd_ = nullptr;
  HWND focus_ = nullptr;  // focused control while the window is inactive
  int dpi_ = layout::kDesignDpi;
  tkw::IconOwner small_icon_;
  tkw::FontOwner font_;
  tkw::FontOwner label_font_;
  bool destroyed_ = false;
  std::vector<Placed> placed_;

  Win32FolderBrowser folder_browser_;
  TNativeServices services_;
  std::unique_ptr<tkw::Desktop> desktop_;  // outlives the form, which tells it
  std::unique_ptr<TFlickwrightForm> form_;
};
