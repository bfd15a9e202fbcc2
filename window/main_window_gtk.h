// The main window on GTK 3: builds the form's components from the layout
// data by their kind, composes TFlickwrightForm on them and routes the
// window's events to its handlers.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "job/flickwright_form.h"
#include "toolkit/gtk/desktop_gtk.h"
#include "toolkit/gtk/toolkit_gtk.h"
#include "window/folder_browser_gtk.h"
#include "window/form_components.h"
#include "window/form_services.h"

namespace window {

using GtkComponents = FormComponents<tk::gtk::Image, tk::gtk::Label, tk::gtk::GroupBox, tk::gtk::Edit, tk::gtk::Button,
                                     tk::gtk::RadioGroup, tk::gtk::ProgressBar, tk::gtk::Timer, tk::gtk::OpenDialog>;

class MainWindow : public GtkComponents {
 public:
  explicit MainWindow(GtkApplication* application);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window, hidden, with all its components, composes the form on
  // them and runs its OnCreate.
  void Create();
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
  void BuildControls();
  void Attach();
  void Handle(const std::function<void()>& handler);
  void OnDrop(GtkSelectionData* data);
  void OnDeleteEvent();
  void PickLogo();
  int Px(int designValue) const;

  GtkApplication* application_;
  tk::gtk::Application app_;
  GtkWidget* window_;
  GtkWidget* client_;
  int dpi_ = layout::kDesignDpi;

  tk::gtk::Form form_control_;
  FolderBrowser folder_browser_;
  NativeServices services_;
  // Goes before the window: it holds the window's signal and the lock.
  std::unique_ptr<tk::gtk::Desktop> desktop_;
  std::unique_ptr<TFlickwrightForm> form_;

  int logo_on_dark_ = -1;  // which logo shows: -1 none yet, 0 the dark wordmark, 1 the light one
  bool ending_ = false;
  bool destroyed_ = false;
};

}  // namespace window
