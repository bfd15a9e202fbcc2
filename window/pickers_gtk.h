// The two pickers on GTK file choosers: the source file's open dialog and
// the output folder browser.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/gtk/gtk_toolkit.h"
#include "toolkit/toolkit.h"

namespace fwgtk {

using tk::Text;

// A path as the file system gives it (the file-name encoding), as text.
Text FromFilename(const char* name);

// A file chooser for opening one file. Filter is in the '|' form
// ("Description|*.ext|All Files (*.*)|*.*"); its patterns match in any case,
// and "*.*" matches every file, with or without a dot. FilterIndex counts
// from 1. A picked name without an extension that does not exist as it stands
// gets DefaultExt. The last pick is offered again next time.
class OpenDialog : public tk::TOpenDialog {
 public:
  Text Filter;
  int FilterIndex = 1;
  Text DefaultExt;
  tkgtk::Application* App = nullptr;  // owns the dialog; set before Execute

  bool Execute() override;
  Text FileName() const override { return file_name_; }
  void SetFileName(const Text& fileName) override { file_name_ = fileName; }

 private:
  Text file_name_;
};

// A folder chooser titled with the given title, opening on the given folder
// (or the home folder when none is given or it is gone).
class FolderBrowser : public tk::TFolderBrowser {
 public:
  explicit FolderBrowser(tkgtk::Application& app) : app_(app) {}
  bool BrowseForFolder(const Text& title, Text& folder) override;

 private:
  tkgtk::Application& app_;
};

// A glob that matches `pattern` in any letter case ("*.mov" -> "*.[mM][oO][vV]").
std::string CaselessGlob(const std::string& pattern);

}  // namespace fwgtk
