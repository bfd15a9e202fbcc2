// A clickable static text that takes the size of its caption.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {
// The size of a caption in a font, on one line, as the static control draws it.
SIZE CaptionSize(HWND parent, const std::wstring& caption, HFONT font) {
  RECT r{0, 0, 0, 0};
  const WindowDc dc = GetWindowDc(parent);
  const Selection selected = Select(dc.Get().object, font);
  DrawTextW(dc.Get().object, caption.c_str(), static_cast<int>(caption.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return SIZE{r.right - r.left, r.bottom - r.top};
}
}  // namespace

void Label::Create(HWND parent, int left, int top, const std::wstring& caption, int id, HFONT font, HCURSOR cursor) {
  cursor_ = cursor;
  const SIZE size = CaptionSize(parent, caption, font);
  Bind(CreateChild(L"STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX, 0, parent,
                   Bounds{left, top, size.cx, size.cy}, id, font));
}

void Label::Place(int left, int top, HFONT font) {
  const SIZE size = CaptionSize(GetParent(hwnd_), WindowText(hwnd_), font);
  tk::win32::Place(hwnd_, Bounds{left, top, size.cx, size.cy}, font);
}

void Label::Command(WORD code, HWND /*from*/) {
  if (code == STN_CLICKED && OnClick) OnClick();
}

}  // namespace tk::win32
