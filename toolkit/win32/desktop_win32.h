// The desktop outside the window on Windows: the job's progress on the
// window's taskbar button (ITaskbarList3, Windows 7 and later), sleep held
// off while busy (SetThreadExecutionState), and the taskbar button flashing
// when a job ends behind other windows (FlashWindowEx).
#pragma once

#include "toolkit/win32/toolkit_win32.h"
// clang-format off
#include <shobjidl.h>
// clang-format on

#include <functional>

namespace tk::win32 {

// The system calls the desktop makes; the tests put recorders in their place.
struct DesktopSystem {
  std::function<EXECUTION_STATE(EXECUTION_STATE)> setExecutionState = ::SetThreadExecutionState;
  std::function<BOOL(const FLASHWINFO&)> flashWindow = [](const FLASHWINFO& info) {
    FLASHWINFO copy = info;
    return ::FlashWindowEx(&copy);
  };
  std::function<HWND()> foregroundWindow = ::GetForegroundWindow;
  // The shell's taskbar list, initialised; nothing where the system has none.
  std::function<ComPtr<ITaskbarList3>()> createTaskbarList = CreateTaskbarList;

  static ComPtr<ITaskbarList3> CreateTaskbarList();
};

class Desktop : public tk::TDesktop {
 public:
  // The window's taskbar button shows the progress; until the shell says
  // the button exists, progress is only remembered.
  explicit Desktop(HWND window, DesktopSystem system = {});
  ~Desktop() override;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The message the shell sends to a top-level window once its taskbar
  // button exists (again after Explorer restarts).
  static UINT TaskbarButtonCreatedMessage();
  // Routed from the window on that message: the taskbar list is made now
  // and shows what the job is doing.
  void TaskbarButtonCreated();

  void BusyChanged(bool busy) override;
  void ProgressChanged(int position, int min, int max) override;
  void JobEnded(bool succeeded) override;

 private:
  void ShowOnTaskbar();

  HWND window_;
  DesktopSystem system_;
  ComPtr<ITaskbarList3> taskbar_;
  bool busy_ = false;
  bool failed_ = false;
  ULONGLONG completed_ = 0;
  ULONGLONG total_ = 0;
};

}  // namespace tk::win32
