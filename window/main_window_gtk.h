// The main window on GTK 3: builds the controls of window/form_layout.h at
// their design places, creates TFlickwrightForm on them and wires the
// window's events to its handlers.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "job/flickwright_form.h"
#include "toolkit/gtk/gtk_toolkit.h"
#include "window/pickers_gtk.h"

namespace fwgtk {

class MainWindow {
 public:
  explicit MainWindow(GtkApplication* application);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void Show();

  // A movie handed to the program (a local path in the file-name encoding)
  // is taken as if picked in the open dialog, when the window is idle.
  void OpenSourceFile(const char* path);

  // The program is told to stop (the session ends, a terminal closes): the
  // window hides, modal dialogs on screen are closed, no further handler
  // runs, and the main loop ends; the destructor then runs FormDestroy.
  void RequestEnd();

  // The window goes away: the timer stops and FormDestroy runs (once), which
  // ends a transcoder that still runs. Modal dialogs on screen are closed.
  void Destroy();

 private:
  void Build();
  void Handle(const std::function<void()>& handler);
  void OnDrop(GtkSelectionData* data);
  void OnDeleteEvent();
  void OnBusyChanged(bool closeEnabled);
  void OnCursorChanged(tk::TCursor cursor);
  int Px(int designValue) const;

  GtkApplication* application_;
  tkgtk::Application app_;
  GtkWidget* window_;
  GtkWidget* client_;
  GtkWidget* web_box_ = nullptr;
  int dpi_ = 96;

  tkgtk::Form form_control_;
  tkgtk::GroupBox source_group_box_;
  tkgtk::Edit source_edit_;
  tkgtk::Button open_button_;
  tkgtk::RadioGroup format_radio_group_;
  tkgtk::Button convert_button_;
  tkgtk::Button close_button_;
  tkgtk::GroupBox progress_group_box_;
  tkgtk::ProgressBar progress_bar_;
  tkgtk::Timer timer_;
  OpenDialog open_dialog_;
  FolderBrowser folder_browser_;
  std::unique_ptr<tk::TFileSystem> files_;
  std::unique_ptr<TTranscoderLauncher> launcher_;
  std::unique_ptr<TFlickwrightForm> form_;

  guint inhibit_cookie_ = 0;
  bool ending_ = false;
  bool destroyed_ = false;
};

}  // namespace fwgtk
