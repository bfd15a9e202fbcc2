// TGroupBox on a BUTTON window of style BS_GROUPBOX, made a container for the
// controls inside it.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

void GroupBox::Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font) {
  Bind(CreateChild(L"BUTTON", caption, BS_GROUPBOX, 0, parent, bounds, id, font));
  MakeContainer(hwnd_);
}

tk::Text GroupBox::Caption() const { return FromWide(WindowText(hwnd_)); }

void GroupBox::SetCaption(const tk::Text& caption) {
  SetWindowTextW(hwnd_, ToWide(caption).c_str());
  // A group box does not erase the old caption itself when the new one is
  // shorter.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

}  // namespace tk::win32
