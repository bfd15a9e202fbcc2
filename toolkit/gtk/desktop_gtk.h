// The desktop outside the window on Linux: the job's progress for docks and
// task managers (the LauncherEntry signal on the session bus), sleep held
// off while busy (an inhibitor lock from logind on the system bus), the
// session asked not to end while busy, and the window's urgency hint when a
// job ends behind other windows.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "base/unique_fd_posix.h"
#include "toolkit/gtk/gobject_owners_gtk.h"
#include "toolkit/toolkit.h"

namespace tk::gtk {

class Desktop : public tk::TDesktop {
 public:
  // The window asks for attention and holds off the session's end; the
  // application's own connection to the session bus (none without a session
  // bus) carries the progress of the desktop entry named desktopId
  // ("ID.desktop").
  Desktop(GtkWindow* window, GtkApplication* application, const std::string& desktopId);
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  void BusyChanged(bool busy) override;
  void ProgressChanged(int position, int min, int max) override;
  void JobEnded(bool succeeded) override;

  // Whether logind's inhibitor lock is held now.
  bool HoldsSleep() const { return inhibitor_.Valid(); }

 private:
  void SendProgress(double progress, bool visible);
  void HoldOffSleep();
  void AskForInhibitor();
  void ReleaseSleep();
  void HoldOffSessionEnd();
  void ReleaseSessionEnd();
  static void OnSystemBus(GObject* source, GAsyncResult* result, gpointer self);
  static void OnInhibitor(GObject* source, GAsyncResult* result, gpointer self);

  GObjectRef<GtkWindow> window_;  // held: its signal is disconnected at the end
  GtkApplication* application_;
  std::string app_uri_;
  // Cancelled when this object goes: no answer reaches it afterwards.
  GObjectRef<GCancellable> alive_;
  // Cancelled when the busy time it was asked for is over.
  GObjectRef<GCancellable> busy_time_;
  GObjectRef<GDBusConnection> system_bus_;
  bool connecting_ = false;
  bool busy_ = false;
  double shown_progress_ = -1;
  UniqueFd inhibitor_;
  gulong active_handler_ = 0;
  gulong query_end_handler_ = 0;
  guint session_cookie_ = 0;  // the session manager's inhibition while busy
};

}  // namespace tk::gtk
