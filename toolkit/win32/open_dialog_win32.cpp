// TOpenDialog on GetOpenFileNameW.

#include <vector>

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

bool OpenDialog::Execute() {
  // "A|B|C|D" becomes "A\0B\0C\0D\0\0".
  std::wstring filter = Filter;
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter.push_back(L'\0');
  filter.push_back(L'\0');

  // Room for any path the dialog can give; it starts with the name picked
  // last.
  std::vector<wchar_t> file(32768, L'\0');
  file_name_.copy(file.data(), file.size() - 1);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = Owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  ofn.Flags = OFN_EXPLORER | Flags;
  if (!GetOpenFileNameW(&ofn)) return false;
  file_name_ = file.data();
  return true;
}

}  // namespace tk::win32
