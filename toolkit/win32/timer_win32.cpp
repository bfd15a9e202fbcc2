// TTimer on SetTimer: WM_TIMER messages of the owner window while enabled.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

Timer::~Timer() {
  if (enabled_ && owner_ && IsWindow(owner_)) KillTimer(owner_, id_);
}

void Timer::Attach(HWND owner, UINT_PTR id, UINT intervalMs) {
  owner_ = owner;
  id_ = id;
  interval_ = intervalMs;
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    SetTimer(owner_, id_, interval_, nullptr);
  } else {
    KillTimer(owner_, id_);
  }
}

void Timer::Tick() {
  // A WM_TIMER already queued when the timer was switched off is dropped.
  if (enabled_ && OnTimer) OnTimer();
}

}  // namespace tk::win32
