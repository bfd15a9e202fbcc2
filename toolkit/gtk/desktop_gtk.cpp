// Tells the Linux desktop about the job. Every call is asynchronous or a
// signal sent without waiting: a bus or a logind that does not answer never
// holds up the window, and where there is none, nothing happens.
#include "toolkit/gtk/desktop_gtk.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>

namespace tk::gtk {

namespace {

constexpr char kLauncherPath[] = "/com/canonical/unity/launcherentry/flickwright";
// Long enough for a busy system, short enough that a hung logind is given up
// on while the job is still young.
constexpr int kInhibitTimeoutMs = 5000;

bool Cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

using ErrorOwner = PointerOwner<GError*, g_error_free>;

}  // namespace

Desktop::Desktop(GtkWindow* window, GtkApplication* application, const std::string& desktopId)
    : window_(GTK_WINDOW(g_object_ref(window))),
      application_(application),
      app_uri_("application://" + desktopId),
      alive_(g_cancellable_new()) {
  // Attention is asked until the window comes to the front.
  active_handler_ =
      g_signal_connect(window_.Get(), "notify::is-active", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer) {
                         if (gtk_window_is_active(GTK_WINDOW(w))) gtk_window_set_urgency_hint(GTK_WINDOW(w), FALSE);
                       }),
                       nullptr);
  // When the session manager asks whether the session may end, a running
  // job asks again not to: an inhibition made before the session manager
  // knew the program may have been lost.
  query_end_handler_ = g_signal_connect(application_, "query-end", G_CALLBACK(+[](GtkApplication*, gpointer self) {
                                          auto* desktop = static_cast<Desktop*>(self);
                                          if (desktop->busy_) desktop->HoldOffSessionEnd();
                                        }),
                                        this);
}

Desktop::~Desktop() {
  g_cancellable_cancel(alive_.Get());
  if (busy_time_) g_cancellable_cancel(busy_time_.Get());
  if (active_handler_ != 0) g_signal_handler_disconnect(window_.Get(), active_handler_);
  if (query_end_handler_ != 0) g_signal_handler_disconnect(application_, query_end_handler_);
  if (busy_) SendProgress(0, false);
  ReleaseSleep();
  ReleaseSessionEnd();
}

void Desktop::BusyChanged(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    gtk_window_set_urgency_hint(window_.Get(), FALSE);
    SendProgress(0, true);
    HoldOffSleep();
    HoldOffSessionEnd();
  } else {
    // The job's message has been closed: its nudge is done too.
    gtk_window_set_urgency_hint(window_.Get(), FALSE);
    SendProgress(0, false);
    ReleaseSleep();
    ReleaseSessionEnd();
  }
}

void Desktop::ProgressChanged(int position, int min, int max) {
  if (!busy_ || max <= min) return;
  SendProgress(static_cast<double>(position - min) / (max - min), true);
}

void Desktop::JobEnded(bool /*succeeded*/) {
  // Docks show the window's urgency as a "ready" notice.
  if (!gtk_window_is_active(window_.Get())) gtk_window_set_urgency_hint(window_.Get(), TRUE);
}

void Desktop::SendProgress(double progress, bool visible) {
  // A value the dock already shows is not sent again: a flooding tool moves
  // the bar by the same step many times.
  const double shown = visible ? progress : -1;
  if (shown == shown_progress_) return;
  shown_progress_ = shown;
  GDBusConnection* session = g_application_get_dbus_connection(G_APPLICATION(application_));
  if (!session) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(progress));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(visible));
  // Sent to whoever listens; nothing is lost when nobody does.
  g_dbus_connection_emit_signal(session, nullptr, kLauncherPath, "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", app_uri_.c_str(), &properties), nullptr);
}

void Desktop::HoldOffSleep() {
  busy_time_.Reset(g_cancellable_new());
  if (system_bus_) {
    AskForInhibitor();
  } else if (!connecting_) {
    connecting_ = true;
    g_bus_get(G_BUS_TYPE_SYSTEM, alive_.Get(), OnSystemBus, this);
  }
}

void Desktop::OnSystemBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  const ErrorOwner error(raw);
  if (Cancelled(error.Get())) return;  // the desktop is gone
  auto* self = static_cast<Desktop*>(data);
  self->connecting_ = false;
  if (!bus) return;  // no system bus: the job runs without the lock
  self->system_bus_.Reset(bus);
  if (self->busy_) self->AskForInhibitor();
}

void Desktop::AskForInhibitor() {
  g_dbus_connection_call_with_unix_fd_list(
      system_bus_.Get(), "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "Inhibit", g_variant_new("(ssss)", "sleep:idle", "Flickwright", "Converting a movie", "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, kInhibitTimeoutMs, nullptr, busy_time_.Get(), OnInhibitor, this);
}

void Desktop::OnInhibitor(GObject* source, GAsyncResult* result, gpointer data) {
  GUnixFDList* rawFds = nullptr;
  GError* raw = nullptr;
  // A busy time that ended before the answer came cancels it: the answer's
  // descriptor is then closed with it, unseen.
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &rawFds, result, &raw);
  const ErrorOwner error(raw);
  const GObjectRef<GUnixFDList> fds(rawFds);
  const PointerOwner<GVariant*, g_variant_unref> answer(reply);
  if (!answer || !fds) return;  // cancelled, or no logind: the job runs as before
  auto* self = static_cast<Desktop*>(data);
  gint32 index = -1;
  g_variant_get(answer.Get(), "(h)", &index);
  UniqueFd fd(g_unix_fd_list_get(fds.Get(), index, nullptr));
  if (!fd) return;
  // A transcoder started later must not carry the lock on after the program.
  fcntl(fd.Get(), F_SETFD, FD_CLOEXEC);
  self->inhibitor_ = std::move(fd);
}

void Desktop::ReleaseSleep() {
  if (busy_time_) g_cancellable_cancel(busy_time_.Get());
  busy_time_.Reset();
  // Closing the descriptor is what releases logind's lock.
  inhibitor_.Reset();
}

void Desktop::HoldOffSessionEnd() {
  if (session_cookie_ != 0) return;
  // Zero where no session manager answers: the job runs as before.
  session_cookie_ =
      gtk_application_inhibit(application_, window_.Get(), GTK_APPLICATION_INHIBIT_LOGOUT, "A conversion is running");
}

void Desktop::ReleaseSessionEnd() {
  if (session_cookie_ == 0) return;
  gtk_application_uninhibit(application_, session_cookie_);
  session_cookie_ = 0;
}

}  // namespace tk::gtk
