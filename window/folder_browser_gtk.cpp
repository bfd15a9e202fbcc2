// The output folder browser on a GTK folder chooser.
#include "window/folder_browser_gtk.h"

#include <string>

#include "base/text.h"

namespace window {

bool FolderBrowser::BrowseForFolder(const Text& title, Text& folder) {
  const tk::gtk::WindowOwner dialog(gtk_file_chooser_dialog_new(
      Utf16ToUtf8(title).c_str(), tk::gtk::DialogParent(app_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.Get());
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  // Open on the given folder. Without one the chooser would show its Recent
  // view, where nothing can be selected until a place is picked: start in
  // the home folder instead.
  bool placed = false;
  if (!folder.empty()) {
    const std::string path = tk::gtk::ToFilename(folder);
    placed =
        g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && gtk_file_chooser_set_current_folder(chooser, path.c_str());
  }
  if (!placed) gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());

  bool chosen = false;
  if (app_.RunModal(GTK_DIALOG(dialog.Get())) == GTK_RESPONSE_ACCEPT) {
    // Only a folder with a local path counts.
    if (const tk::gtk::GCharsOwner name{gtk_file_chooser_get_filename(chooser)}) {
      folder = tk::gtk::FromFilename(name.Get());
      chosen = true;
    }
  }
  return chosen;
}

}  // namespace window
