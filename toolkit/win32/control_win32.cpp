// What all controls share: a window's text, child creation, and the binding
// of a control window to its object.

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {
// The property that holds a control window's object.
constexpr wchar_t kControlProp[] = L"Flickwright.Control";
// Where a container keeps the window procedure it replaced.
constexpr wchar_t kOldProcProp[] = L"Flickwright.OldProc";
}  // namespace

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

HWND CreateChild(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, HWND parent,
                 const Bounds& b, int id, HFONT font) {
  HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width,
                              b.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (hwnd && font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

void Place(HWND hwnd, const Bounds& b, HFONT font) {
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowPos(hwnd, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

Control::~Control() {
  if (hwnd_ && IsWindow(hwnd_)) RemovePropW(hwnd_, kControlProp);
}

Control* Control::FromHandle(HWND hwnd) { return hwnd ? static_cast<Control*>(GetPropW(hwnd, kControlProp)) : nullptr; }

void Control::Bind(HWND hwnd) {
  if (!hwnd) return;
  if (!hwnd_) hwnd_ = hwnd;
  SetPropW(hwnd, kControlProp, this);
}

namespace {

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto oldProc = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kOldProcProp));
  switch (msg) {
    // The children's notifications belong to the window that owns the
    // controls, as they would in a dialog.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wParam, lParam);
    case WM_ERASEBKGND: {
      // A group box paints only its frame and caption; as a parent with
      // clipped children it must paint its own interior.
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH brush = reinterpret_cast<HBRUSH>(
          SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_CTLCOLORSTATIC, wParam, reinterpret_cast<LPARAM>(hwnd)));
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PRINTCLIENT:
      // Themed children ask their parent for the background they sit on.
      SendMessageW(hwnd, WM_ERASEBKGND, wParam, 0);
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
      RemovePropW(hwnd, kOldProcProp);
      break;
    default:
      break;
  }
  return CallWindowProcW(oldProc, hwnd, msg, wParam, lParam);
}

}  // namespace

void MakeContainer(HWND groupBox) {
  SetWindowLongPtrW(groupBox, GWL_EXSTYLE, GetWindowLongPtrW(groupBox, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  SetWindowLongPtrW(groupBox, GWL_STYLE, GetWindowLongPtrW(groupBox, GWL_STYLE) | WS_CLIPCHILDREN);
  SetPropW(groupBox, kOldProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(groupBox, GWLP_WNDPROC)));
  SetWindowLongPtrW(groupBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ContainerProc));
}

}  // namespace tk::win32
