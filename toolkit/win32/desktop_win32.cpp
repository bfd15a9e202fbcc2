// Tells the Windows desktop about the job. Each call is a plain system call
// or one on the shell's taskbar list; where the system lacks one (older
// Windows, Wine), it is left out and the job goes on as before.
#include "toolkit/win32/desktop_win32.h"

namespace tk::win32 {

ComPtr<ITaskbarList3> DesktopSystem::CreateTaskbarList() {
  ComPtr<ITaskbarList3> list;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(list.Put()))) ||
      !list) {
    return {};
  }
  if (FAILED(list.Get()->HrInit())) return {};
  return list;
}

Desktop::Desktop(HWND window, DesktopSystem system) : window_(window), system_(std::move(system)) {
  // A program run as administrator still hears the shell, which runs as the
  // user.
  ChangeWindowMessageFilterEx(window_, TaskbarButtonCreatedMessage(), MSGFLT_ALLOW, nullptr);
}

Desktop::~Desktop() {
  if (busy_) system_.setExecutionState(ES_CONTINUOUS);
}

UINT Desktop::TaskbarButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void Desktop::TaskbarButtonCreated() {
  taskbar_ = system_.createTaskbarList();
  ShowOnTaskbar();
}

void Desktop::BusyChanged(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  failed_ = false;
  completed_ = 0;
  total_ = 0;
  // Only the system's sleep is held off: the display may still dim and lock.
  system_.setExecutionState(busy ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
  ShowOnTaskbar();
}

void Desktop::ProgressChanged(int position, int min, int max) {
  if (!busy_ || max <= min) return;
  const ULONGLONG completed = static_cast<ULONGLONG>(position - min), total = static_cast<ULONGLONG>(max - min);
  // A value the button already shows is not sent again.
  if (completed == completed_ && total == total_) return;
  completed_ = completed;
  total_ = total;
  if (taskbar_) taskbar_.Get()->SetProgressValue(window_, completed_, total_);
}

void Desktop::JobEnded(bool succeeded) {
  // Shown in the error state until the message is closed and the window is
  // idle again.
  failed_ = !succeeded;
  if (failed_ && taskbar_) taskbar_.Get()->SetProgressState(window_, TBPF_ERROR);
  if (system_.foregroundWindow() != window_) {
    // Flashes until the window comes to the front.
    FLASHWINFO info{sizeof(info), window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    system_.flashWindow(info);
  }
}

void Desktop::ShowOnTaskbar() {
  if (!taskbar_) return;
  ITaskbarList3* list = taskbar_.Get();
  if (!busy_) {
    list->SetProgressState(window_, TBPF_NOPROGRESS);
    return;
  }
  list->SetProgressState(window_, failed_ ? TBPF_ERROR : TBPF_NORMAL);
  if (total_ != 0) list->SetProgressValue(window_, completed_, total_);
}

}  // namespace tk::win32
