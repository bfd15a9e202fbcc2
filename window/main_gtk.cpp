// The Linux program's entry point: a GTK application with the one main
// window. It stores nothing; a movie named on its command line (what a file
// manager's "Open With" does) becomes the source, as if picked.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>
#include <string>

#include "build_settings.h"
#include "window/main_window_gtk.h"

namespace {

// Told to stop (the session ends, the terminal closes, Ctrl+C): the window
// goes away as when it is destroyed, which ends a running transcoder. That
// happens once the handler that may be running has returned, not inside it.
gboolean OnStopSignal(gpointer data) {
  auto* held = static_cast<std::unique_ptr<window::MainWindow>*>(data);
  if (*held) (*held)->RequestEnd();
  g_application_quit(g_application_get_default());
  return G_SOURCE_CONTINUE;
}

// The local path of the first argument (a path, relative or not, or a
// file:// address), or nothing.
std::string SourceArgument(int argc, char** argv) {
  if (argc < 2) return {};
  const tk::gtk::GObjectRef<GFile> file(g_file_new_for_commandline_arg(argv[1]));
  const tk::gtk::GCharsOwner path(g_file_get_path(file.Get()));
  return path ? path.Get() : "";
}

struct Startup {
  std::unique_ptr<window::MainWindow> window;
  std::string source;
};

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("flickwright");
  g_set_application_name("Flickwright");
  // Several copies may run at once; each converts its own file.
  const tk::gtk::GObjectRef<GtkApplication> application(
      gtk_application_new(build_settings::kApplicationId, G_APPLICATION_NON_UNIQUE));
  // Lets the session manager ask before the session ends ("query-end").
  g_object_set(application.Get(), "register-session", TRUE, nullptr);

  Startup startup{nullptr, SourceArgument(argc, argv)};
  g_signal_connect(application.Get(), "activate", G_CALLBACK(+[](GtkApplication* app, gpointer data) {
                     auto* s = static_cast<Startup*>(data);
                     if (s->window) return;
                     s->window = std::make_unique<window::MainWindow>(app);
                     s->window->Create();
                     if (!s->source.empty()) s->window->OpenSourceFile(s->source.c_str());
                     s->window->Show();
                   }),
                   &startup);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(signal, OnStopSignal, &startup.window);

  // GTK reads no options of its own from the command line: it holds a file.
  const int status = g_application_run(G_APPLICATION(application.Get()), 0, nullptr);
  startup.window.reset();  // FormDestroy (if not yet run), then the window
  return status;
}
