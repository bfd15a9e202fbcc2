// The program's entry point on Windows: the application object, the main
// window, and a movie named on the command line (what Explorer's "Open with"
// and a drop on the program's icon do), which becomes the source as if
// picked in the open dialog.

#include <string>

#include "base/unique_local_win32.h"
#include "toolkit/win32/toolkit_win32.h"
#include "window/form_layout.h"
#include "window/main_window_win32.h"

namespace {

// The full path of the first argument, or nothing.
std::wstring SourceArgument() {
  int count = 0;
  const LocalOwner<LPWSTR*> args(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!args || count < 2 || args.Get()[1][0] == L'\0') return {};
  const wchar_t* argument = args.Get()[1];
  const DWORD size = GetFullPathNameW(argument, 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD n = GetFullPathNameW(argument, size, full.data(), nullptr);
  if (n == 0 || n >= size) return {};
  full.resize(n);
  return full;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
  // The new-style folder dialog needs OLE on this thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  tk::win32::Application app(ToWide(window::layout::kApplicationTitle));
  int exitCode = 1;
  {
    window::MainWindow mainWindow(app);
    if (mainWindow.Create(instance)) {
      const std::wstring source = SourceArgument();
      if (!source.empty()) mainWindow.OpenSourceFile(source);
      mainWindow.Show(showCommand);
      exitCode = app.Run();
    }
  }
  OleUninitialize();
  return exitCode;
}
