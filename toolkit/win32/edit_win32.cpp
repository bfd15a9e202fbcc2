// TEdit on an EDIT window; its background colour comes from WM_CTLCOLOR*.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

void Edit::Create(HWND parent, const Bounds& bounds, int id, HFONT font, bool tabStop) {
  Bind(CreateChild(L"EDIT", L"", ES_AUTOHSCROLL | ES_LEFT | (tabStop ? WS_TABSTOP : 0), WS_EX_CLIENTEDGE, parent,
                   bounds, id, font));
}

bool Edit::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Edit::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

tk::Text Edit::GetText() const { return FromWide(WindowText(hwnd_)); }

void Edit::SetText(const tk::Text& text) { SetWindowTextW(hwnd_, ToWide(text).c_str()); }

void Edit::SetColor(tk::TColor color) {
  if (color == color_) return;
  color_ = color;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Edit::Repaint() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW); }

HBRUSH Edit::CtlColor(HDC dc) {
  // An enabled edit asks with WM_CTLCOLOREDIT, a disabled one with
  // WM_CTLCOLORSTATIC: both get the control's own colour.
  const int index = color_ == tk::TColor::clWindow ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(index));
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  return GetSysColorBrush(index);
}

}  // namespace tk::win32
