// The output folder browser on the shell's folder dialog, with the
// preselection callback and the owned item lists it works with.
#include "window/folder_browser_win32.h"

#include "toolkit/win32/toolkit_win32.h"

namespace window {

int CALLBACK BrowseCallback(HWND Wnd, UINT uMsg, LPARAM /*lParam*/, LPARAM lpData) {
  if (uMsg == BFFM_INITIALIZED) SendMessageW(Wnd, BFFM_SETSELECTIONW, TRUE, lpData);
  return 0;
}

bool BrowseForFolder(HWND Owner, const std::wstring& Title, std::wstring& Folder) {
  bool result = false;
  // My Computer as the root; without it the shell roots the tree at the
  // desktop.
  tk::win32::ItemListOwner root;
  if (FAILED(SHGetSpecialFolderLocation(Owner, CSIDL_DRIVES, root.Put()))) root.Reset();

  // The preselection text stays unchanged and alive until the dialog closes.
  const std::wstring selection = Folder;
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW bi{};
  bi.hwndOwner = GetActiveWindow();
  bi.pidlRoot = root.Get();
  bi.pszDisplayName = displayName;
  bi.lpszTitle = Title.c_str();
  bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  bi.lpfn = BrowseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(selection.c_str());

  if (const tk::win32::ItemListOwner chosen{SHBrowseForFolderW(&bi)}) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen.Get(), path)) {
      Folder = path;
      result = true;
    }
  }
  return result;
}

bool Win32FolderBrowser::BrowseForFolder(const tk::Text& title, tk::Text& folder) {
  std::wstring path = ToWide(folder);
  if (!window::BrowseForFolder(Owner, ToWide(title), path)) return false;
  folder = FromWide(path);
  return true;
}

}  // namespace window
