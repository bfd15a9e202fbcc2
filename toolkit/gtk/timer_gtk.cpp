// TTimer on a GLib timeout. Its ticks are events of the same loop as the
// clicks, so a tick never runs inside another one unless a handler lets the
// loop run; GLib does not dispatch a source again while its callback runs.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

Timer::~Timer() { SetEnabled(false); }

void Timer::SetEnabled(bool enabled) {
  if (enabled && source_ == 0) {
    source_ = g_timeout_add(interval_, &Timer::Tick, this);
  } else if (!enabled && source_ != 0) {
    g_source_remove(source_);
    source_ = 0;
  }
}

gboolean Timer::Tick(gpointer self) {
  auto* timer = static_cast<Timer*>(self);
  const guint source = timer->source_;
  if (timer->OnTimer) timer->OnTimer();
  // The tick may have disabled the timer (removing this source) or disabled
  // and enabled it again (a new source); this one goes on only if it is still
  // the timer's.
  return timer->source_ == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace tk::gtk
