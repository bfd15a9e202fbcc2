// TButton on a BUTTON window.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

void Button::Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font, bool tabStop) {
  // Bind stores this object's address on the new window, so the button must not move afterwards;
  // if creation failed, Bind does nothing.
  Bind(CreateChild(L"BUTTON", caption, BS_PUSHBUTTON | (tabStop ? WS_TABSTOP : 0), 0, parent, bounds, id, font));
}

bool Button::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Button::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

void Button::Command(WORD code, HWND /*from*/) {
  // Other notification codes are ignored, as is a click while disabled or without a handler.
  if (code == BN_CLICKED && OnClick && Enabled()) OnClick();
}

}  // namespace tk::win32
