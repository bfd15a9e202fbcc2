// TRadioGroup: a group box holding one auto radio button per item, laid out in
// columns that are filled column by column.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {
int TextHeightOf(HFONT font) {
  const WindowDc dc = GetWindowDc(nullptr);
  const Selection selected = Select(dc.Get().object, font);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc.Get().object, L"0", 1, &size);
  return size.cy;
}
}  // namespace

void RadioGroup::Create(HWND parent, const Bounds& bounds, const std::wstring& caption, int id, HFONT font,
                        const std::wstring* items, int count, int columns, int firstItemId, int dpi) {
  Bind(CreateChild(L"BUTTON", caption, BS_GROUPBOX, 0, parent, bounds, id, font));
  MakeContainer(hwnd_);
  count_ = count < kMaxItems ? count : kMaxItems;
  columns_ = columns < 1 ? 1 : columns;
  for (int i = 0; i < count_; ++i) {
    const DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0);
    items_[i] = CreateChild(L"BUTTON", items[i], style, 0, hwnd_, Bounds{0, 0, 0, 0}, firstItemId + i, font);
    Bind(items_[i]);
  }
  Arrange(bounds, font, dpi);
  UpdateTabStop();
}

void RadioGroup::Place(const Bounds& bounds, HFONT font, int dpi) {
  tk::win32::Place(hwnd_, bounds, font);
  for (int i = 0; i < count_; ++i) SendMessageW(items_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  Arrange(bounds, font, dpi);
}

void RadioGroup::Arrange(const Bounds& bounds, HFONT font, int dpi) {
  // The buttons share the space below the caption: a column is a fixed part
  // of the width, a row an equal part of the height left under the caption.
  const int perColumn = (count_ + columns_ - 1) / columns_;
  const int textHeight = TextHeightOf(font);
  const int buttonWidth = (bounds.width - ScaleToDpi(10, dpi)) / columns_;
  const int free = bounds.height - textHeight - ScaleToDpi(5, dpi);
  const int buttonHeight = perColumn > 0 ? free / perColumn : 0;
  const int topMargin = textHeight + ScaleToDpi(1, dpi) + (perColumn > 0 ? (free % perColumn) / 2 : 0);
  for (int i = 0; i < count_; ++i) {
    const int column = i / perColumn;
    const int row = i % perColumn;
    SetWindowPos(items_[i], nullptr, column * buttonWidth + ScaleToDpi(8, dpi), row * buttonHeight + topMargin,
                 buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(items_[i], nullptr, TRUE);
  }
}

bool RadioGroup::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void RadioGroup::SetEnabled(bool enabled) {
  EnableWindow(hwnd_, enabled ? TRUE : FALSE);
  for (int i = 0; i < count_; ++i) EnableWindow(items_[i], enabled ? TRUE : FALSE);
}

int RadioGroup::ItemIndex() const {
  for (int i = 0; i < count_; ++i) {
    if (SendMessageW(items_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
  }
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  for (int i = 0; i < count_; ++i) {
    SendMessageW(items_[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  UpdateTabStop();
}

void RadioGroup::Command(WORD code, HWND /*from*/) {
  if (code == BN_CLICKED) UpdateTabStop();
}

void RadioGroup::UpdateTabStop() {
  // Tab enters the group on its checked button (the first one when none is).
  int checked = ItemIndex();
  if (checked < 0) checked = 0;
  for (int i = 0; i < count_; ++i) {
    LONG_PTR style = GetWindowLongPtrW(items_[i], GWL_STYLE);
    style = i == checked ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(items_[i], GWL_STYLE, style);
  }
}

}  // namespace tk::win32
