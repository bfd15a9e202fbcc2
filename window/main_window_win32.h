// The main window on Win32: builds the controls from the layout data, scales
// them from 96 dpi to the screen's, and routes the window's messages to the
// job's handlers.
#pragma once

#include <cstdint>
#include <vector>

#include "job/flickwright_form.h"
#include "toolkit/win32/toolkit_win32.h"
#include "window/form_layout.h"

class MainWindow : public tk::TForm {
 public:
  explicit MainWindow(tkw::Application& app);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window, hidden, with all its controls.
  bool Create(HINSTANCE instance);
  // Wires the controls and the window's events to the form's handlers.
  void Attach(TFlickwrightForm& form);
  // Stops routing events to the form (before the form goes away).
  void Detach();
  void Show(int showCommand);
  HWND Handle() const { return hwnd_; }
  TFormControls Controls();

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
  HWND ParentWindow(layout::Parent parent) const;
  int Scale(int value) const { return layout::Scale(value, dpi_); }
  tkw::Bounds Scaled(const layout::ControlLayout& c) const;
  bool QueryClose();
  void ApplyAnchors();
  void ArrangeTabOrder();
  void FocusFirstControl();

  tkw::Application& app_;
  TFlickwrightForm* form_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND focus_ = nullptr;  // focused control while the window is inactive
  int dpi_ = layout::kDesignDpi;
  HFONT font_ = nullptr;
  HFONT label_font_ = nullptr;
  bool destroyed_ = false;
  std::vector<Placed> placed_;

 public:
  // The window's components, in declaration order.
  tkw::Image LogoImage;
  tkw::Label WWWLabel;
  tkw::GroupBox SourceGroupBox;
  tkw::Edit SourceEdit;
  tkw::Button OpenButton;
  tkw::RadioGroup FormatRadioGroup;
  tkw::Button ConvertButton;
  tkw::Button CloseButton;
  tkw::GroupBox ProgressGroupBox;
  tkw::ProgressBar ProgressBar;
  tkw::Timer Timer;
  tkw::OpenDialog OpenDialog;
};
