// The Linux program's entry point: a GTK application with the one main
// window. It takes no command-line arguments and stores nothing.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>

#include "window/main_window_gtk.h"

namespace {

// Told to stop (the session ends, the terminal closes, Ctrl+C): the window
// goes away as when it is destroyed, which ends a running transcoder. That
// happens once the handler that may be running has returned, not inside it.
gboolean OnStopSignal(gpointer data) {
  auto* window = static_cast<std::unique_ptr<fwgtk::MainWindow>*>(data);
  if (*window) (*window)->RequestEnd();
  g_application_quit(g_application_get_default());
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  g_set_prgname("flickwright");
  g_set_application_name("Flickwright");
  // Several copies may run at once; each converts its own file.
  GtkApplication* application = gtk_application_new("example.flickwright.Flickwright", G_APPLICATION_NON_UNIQUE);
  // Lets the session manager ask before the session ends ("query-end").
  g_object_set(application, "register-session", TRUE, nullptr);

  std::unique_ptr<fwgtk::MainWindow> window;
  g_signal_connect(application, "activate", G_CALLBACK(+[](GtkApplication* app, gpointer data) {
                     auto* w = static_cast<std::unique_ptr<fwgtk::MainWindow>*>(data);
                     if (*w) return;
                     *w = std::make_unique<fwgtk::MainWindow>(app);
                     (*w)->Show();
                   }),
                   &window);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, OnStopSignal, &window);

  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  window.reset();  // FormDestroy (if not yet run), then the window
  g_object_unref(application);
  return status;
}
