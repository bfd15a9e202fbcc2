// The source file's open dialog on a GTK file chooser, and the file-name
// encoding at the edge of the file choosers.
#include <cctype>
#include <string>
#include <vector>

#include "base/text.h"
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

namespace {

// Splits at '|' (the filter) or ';' (the patterns of one entry).
std::vector<Text> Split(const Text& text, char16_t at) {
  std::vector<Text> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == Text::npos ? Text::npos : end - start));
    if (end == Text::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string ToFilename(const Text& path) {
  const std::string utf8 = Utf16ToUtf8(path);
  const GCharsOwner name(g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr));
  return name ? std::string(name.Get()) : utf8;
}

GtkWindow* DialogParent(Application& app) {
  GtkWindow* main = app.MainWindow();
  return main && gtk_widget_get_visible(GTK_WIDGET(main)) ? main : nullptr;
}

Text FromFilename(const char* name) {
  const GCharsOwner utf8(g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr));
  return Utf8ToUtf16(utf8 ? utf8.Get() : name);
}

std::string CaselessGlob(const std::string& pattern) {
  std::string glob;
  for (const char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

bool OpenDialog::Execute() {
  const WindowOwner dialog(gtk_file_chooser_dialog_new("Open", DialogParent(*App), GTK_FILE_CHOOSER_ACTION_OPEN,
                                                       "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT,
                                                       nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.Get());
  gtk_file_chooser_set_local_only(chooser, TRUE);

  const std::vector<Text> parts = Split(Filter, u'|');
  std::vector<GtkFileFilter*> filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Utf16ToUtf8(parts[i]).c_str());
    for (const Text& pattern : Split(parts[i + 1], u';')) {
      // "*.*" means every file; on Linux many have no dot at all.
      gtk_file_filter_add_pattern(filter, pattern == u"*.*" ? "*" : CaselessGlob(Utf16ToUtf8(pattern)).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
    filters.push_back(filter);
  }
  if (FilterIndex >= 1 && FilterIndex <= static_cast<int>(filters.size())) {
    gtk_file_chooser_set_filter(chooser, filters[FilterIndex - 1]);
  }
  if (!file_name_.empty()) gtk_file_chooser_set_filename(chooser, ToFilename(file_name_).c_str());

  bool picked = false;
  if (App->RunModal(GTK_DIALOG(dialog.Get())) == GTK_RESPONSE_ACCEPT) {
    if (const GCharsOwner name{gtk_file_chooser_get_filename(chooser)}) {
      Text path = FromFilename(name.Get());
      // A name typed without an extension gets the default one, unless a
      // file of exactly that name exists.
      const Text base = ExtractFileName(path, kPosixPaths);
      if (!DefaultExt.empty() && ExtractFileExt(base).empty() && !base.empty() &&
          !g_file_test(name.Get(), G_FILE_TEST_EXISTS)) {
        path += u'.';
        path += DefaultExt;
      }
      file_name_ = path;
      picked = true;
    }
  }
  return picked;
}

}  // namespace tk::gtk
