// The output folder browser: the shell's folder dialog rooted at My Computer.
#pragma once

#include <string>

#include "toolkit/win32/toolkit_win32.h"

namespace window {

// Shows the folder dialog with Title as its instruction and Folder
// preselected. True only when the user confirmed an item with a file-system
// path, which then replaces Folder; otherwise Folder is left as it was.
// Owner is the window the root item is fetched for.
bool BrowseForFolder(HWND Owner, const std::wstring& Title, std::wstring& Folder);

// Preselects the folder whose path lpData points to when the dialog opens.
int CALLBACK BrowseCallback(HWND Wnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

// The browser as the job sees it.
class Win32FolderBrowser : public tk::TFolderBrowser {
 public:
  HWND Owner = nullptr;
  bool BrowseForFolder(const tk::Text& title, tk::Text& folder) override;
};

}  // namespace window
