// TProgressBar on a PROGRESS_CLASS window.

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

void ProgressBar::Create(HWND parent, const Bounds& bounds, int id, int min, int max) {
  Bind(CreateChild(PROGRESS_CLASSW, L"", 0, 0, parent, bounds, id, nullptr));
  // The 32-bit message keeps limits above 65535 whole, which PBM_SETRANGE would cut to 16 bits.
  SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
  // Sent after the range, since the control clamps a position to the range it has.
  SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(min), 0);
}

// TRUE asks for the low limit, FALSE for the high one; the null pointer means only the return
// value carries it.
int ProgressBar::Min() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETRANGE, TRUE, 0)); }

int ProgressBar::Max() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETRANGE, FALSE, 0)); }

int ProgressBar::Position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }

// A position outside the range stops at the nearer limit, so Position() can differ from the value
// given.
void ProgressBar::SetPosition(int position) { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace tk::win32
