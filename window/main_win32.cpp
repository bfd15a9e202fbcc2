// The program's entry point on Windows. A movie named on the command line
// (what Explorer's "Open with" and a drop on the program's icon do) becomes
// the source, as if picked in the open dialog.

#include <string>

#include "base/own_path.h"
#include "build_settings.h"
#include "job/flickwright_form.h"
#include "transcoder/files.h"
#include "toolkit/win32/toolkit_win32.h"
#include "transcoder/process.h"
#include "window/folder_browser_win32.h"
#include "window/form_layout.h"
#include "window/main_window_win32.h"

namespace {

// The full path of the first argument, or nothing.
std::wstring SourceArgument() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return {};
  std::wstring result;
  if (count >= 2 && args[1][0] != L'\0') {
    const DWORD size = GetFullPathNameW(args[1], 0, nullptr, nullptr);
    if (size > 0) {
      std::wstring full(size, L'\0');
      const DWORD n = GetFullPathNameW(args[1], size, full.data(), nullptr);
      if (n > 0 && n < size) result.assign(full.data(), n);
    }
  }
  LocalFree(args);
  return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
  // The new-style folder dialog needs OLE on this thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  tkw::Application app(ToWide(layout::kApplicationTitle));
  int exitCode = 1;
  {
    MainWindow window(app);
    if (window.Create(instance)) {
      std::unique_ptr<tk::TFileSystem> files = tk::MakeNativeFileSystem();
      std::unique_ptr<TTranscoderLauncher> launcher = MakeNativeLauncher();
      Win32FolderBrowser folderBrowser;
      folderBrowser.Owner = window.Handle();
      TFormSettings settings{OwnExecutablePath(), build_settings::kWebUrl, kWindowsPaths,
                             build_settings::kToolIdentity, kInvariantFormat};
      TFlickwrightForm form(window.Controls(), TFormServices{app, *files, folderBrowser, *launcher},
                            std::move(settings));
      window.Attach(form);
      // All components exist and carry their settings.
      app.Dispatch([&form] { form.FormCreate(); });
      const std::wstring source = SourceArgument();
      if (!source.empty()) app.Dispatch([&form, &source] { form.OpenSourceFile(FromWide(source)); });
      window.Show(showCommand);
      exitCode = app.Run();
      window.Detach();
    }
  }
  OleUninitialize();
  return exitCode;
}
