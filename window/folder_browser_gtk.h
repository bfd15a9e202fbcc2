// The output folder browser: a GTK folder chooser.
#pragma once

#include "toolkit/gtk/toolkit_gtk.h"
#include "toolkit/toolkit.h"

namespace window {

using tk::Text;

// A folder chooser titled with the given title, opening on the given folder
// (or the home folder when none is given or it is gone).
class FolderBrowser : public tk::TFolderBrowser {
 public:
  explicit FolderBrowser(tk::gtk::Application& app) : app_(app) {}
  bool BrowseForFolder(const Text& title, Text& folder) override;

 private:
  tk::gtk::Application& app_;
};

}  // namespace window
