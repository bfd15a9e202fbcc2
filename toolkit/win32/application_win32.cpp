// The application object: the message loop, Application.ProcessMessages, the
// application-wide cursor, message boxes and the error box.

#include <exception>
#include <utility>

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

Application::Application(std::wstring title) : title_(std::move(title)) {}

void Application::HandleMessage(MSG& msg) {
  // The dialog manager gives the main window Tab, arrow-key and mnemonic
  // handling (Alt+O, Alt+C) as in a dialog.
  if (main_ && (msg.hwnd == main_ || IsChild(main_, msg.hwnd)) && IsDialogMessageW(main_, &msg)) {
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int Application::Run() {
  MSG msg;
  while (!terminated_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      terminated_ = true;
      exit_code_ = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) break;
    HandleMessage(msg);
  }
  return exit_code_;
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The loop of Run ends as soon as control returns to it.
      terminated_ = true;
      exit_code_ = static_cast<int>(msg.wParam);
      break;
    }
    HandleMessage(msg);
  }
}

void Application::ShowException(const tk::Text& message) {
  ::MessageBoxW(main_, ToWide(message).c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

namespace {
HCURSOR CursorOf(tk::TCursor cursor) {
  switch (cursor) {
    case tk::crHourGlass:
      return LoadCursorW(nullptr, IDC_WAIT);
    case tk::crHandPoint:
      return LoadCursorW(nullptr, IDC_HAND);
    default:
      return LoadCursorW(nullptr, IDC_ARROW);
  }
}
}  // namespace

bool Application::ApplyScreenCursor() {
  if (cursor_ == tk::crDefault) return false;
  SetCursor(CursorOf(cursor_));
  return true;
}

void Application::SetScreenCursor(tk::TCursor cursor) {
  cursor_ = cursor;
  if (cursor == tk::crDefault) {
    // Let the window under the pointer choose its own cursor again: moving
    // the pointer onto the spot where it is makes the system ask.
    POINT p;
    if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
  } else {
    SetCursor(CursorOf(cursor));
  }
}

void Application::MessageBox(const tk::Text& text, const tk::Text& caption, tk::TMsgIcon icon) {
  const UINT style = icon == tk::TMsgIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  ::MessageBoxW(main_, ToWide(text).c_str(), ToWide(caption).c_str(), MB_OK | style);
}

void Application::ShowMessage(const tk::Text& text) {
  ::MessageBoxW(main_, ToWide(text).c_str(), title_.c_str(), MB_OK);
}

void Application::OpenUrl(const tk::Text& url) {
  // The result is not looked at: no handler for web addresses is no error.
  ShellExecuteW(main_, L"open", ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace tk::win32
