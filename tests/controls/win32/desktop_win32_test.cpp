// The Windows desktop class on a real window (run under Wine with the
// toolkit's tests): with recorders in place of the taskbar list and the
// system calls, what a job tells the taskbar button, the sleep state and the
// flashing; with the system itself, that whatever Wine lacks leaves the job
// unharmed.
#include "toolkit/win32/desktop_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A taskbar list that writes down the calls the desktop makes on it.
class RecordingTaskbar : public ITaskbarList3 {
 public:
  explicit RecordingTaskbar(Calls& calls) : calls_(calls) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_ITaskbarList || riid == IID_ITaskbarList2 || riid == IID_ITaskbarList3) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }  // lives on the test's stack

  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG completed, ULONGLONG total) override {
    calls_.push_back(Window(hwnd) + "value " + std::to_string(completed) + "/" + std::to_string(total));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG flags) override {
    const char* name = flags == TBPF_NOPROGRESS ? "none"
                       : flags == TBPF_NORMAL   ? "normal"
                       : flags == TBPF_ERROR    ? "error"
                                                : "other";
    calls_.push_back(Window(hwnd) + "state " + name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }

  HWND window = nullptr;  // the window every call should name
  ULONG references = 1;

 private:
  std::string Window(HWND hwnd) const { return hwnd == window ? "" : "WRONG WINDOW "; }
  Calls& calls_;
};

// A top-level window of its own, destroyed at the end.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : taskbar(calls) {
    window = CreateWindowExW(0, L"STATIC", L"Flickwright desktop test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    taskbar.window = window;
  }
  ~DesktopTest() override {
    if (window) DestroyWindow(window);
  }

  // Recorders in place of the system; the window is in front unless told.
  tk::win32::DesktopSystem Recorded() {
    tk::win32::DesktopSystem system;
    system.setExecutionState = [this](EXECUTION_STATE state) {
      calls.push_back(state == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED) ? "sleep held off"
                      : state == ES_CONTINUOUS                      ? "sleep allowed"
                                                                    : "execution state " + std::to_string(state));
      return ES_CONTINUOUS;
    };
    system.flashWindow = [this](const FLASHWINFO& info) {
      const bool untilInFront = info.dwFlags == (FLASHW_TRAY | FLASHW_TIMERNOFG) && info.uCount == 0;
      calls.push_back(std::string(info.hwnd == window ? "" : "WRONG WINDOW ") + "flash" +
                      (untilInFront ? " until in front" : " otherwise"));
      return TRUE;
    };
    system.foregroundWindow = [this] { return inFront ? window : nullptr; };
    system.createTaskbarList = [this] {
      calls.push_back("taskbar list");
      taskbar.AddRef();
      return tk::win32::ComPtr<ITaskbarList3>(&taskbar);
    };
    return system;
  }

  HWND window = nullptr;
  Calls calls;
  RecordingTaskbar taskbar;
  bool inFront = true;
};

TEST_F(DesktopTest, ASuccessfulJobInFront) {
  {
    tk::win32::Desktop desktop(window, Recorded());
    desktop.TaskbarButtonCreated();
    desktop.BusyChanged(true);
    for (int position : {0, 24, 24, 51, 100}) desktop.ProgressChanged(position, 0, 100);
    desktop.JobEnded(true);
    desktop.BusyChanged(false);
  }
  // The new button shows the idle state; a value the button shows already
  // is not sent again; nothing flashes for a window in front; the button is
  // cleared when idle.
  EXPECT_EQ(calls, (Calls{"taskbar list", "state none", "sleep held off", "state normal", "value 0/100", "value 24/100",
                          "value 51/100", "value 100/100", "sleep allowed", "state none"}));
  EXPECT_EQ(taskbar.references, 1u);  // the desktop let its reference go
}

TEST_F(DesktopTest, AFailedJobBehindOtherWindows) {
  inFront = false;
  tk::win32::Desktop desktop(window, Recorded());
  desktop.TaskbarButtonCreated();
  desktop.BusyChanged(true);
  desktop.ProgressChanged(30, 0, 100);
  calls.clear();
  desktop.JobEnded(false);
  // The error state stays while the message is on screen.
  EXPECT_EQ(calls, (Calls{"state error", "flash until in front"}));
  calls.clear();
  desktop.BusyChanged(false);
  EXPECT_EQ(calls, (Calls{"sleep allowed", "state none"}));
  // The next job starts in the normal state.
  calls.clear();
  desktop.BusyChanged(true);
  EXPECT_EQ(calls, (Calls{"sleep held off", "state normal"}));
}

TEST_F(DesktopTest, TheButtonCreatedMidJobShowsWhereTheJobIs) {
  tk::win32::Desktop desktop(window, Recorded());
  desktop.BusyChanged(true);
  desktop.ProgressChanged(40, 0, 100);
  desktop.JobEnded(false);
  EXPECT_EQ(calls, (Calls{"sleep held off"}));  // no button yet: nothing shown, nothing fails
  calls.clear();
  // Explorer (re)started: a new button, and a new list for it.
  desktop.TaskbarButtonCreated();
  EXPECT_EQ(calls, (Calls{"taskbar list", "state error", "value 40/100"}));
}

TEST_F(DesktopTest, AWindowThatGoesAwayBusyGivesSleepBack) {
  {
    tk::win32::Desktop desktop(window, Recorded());
    desktop.BusyChanged(true);
  }
  EXPECT_EQ(calls, (Calls{"sleep held off", "sleep allowed"}));
}

// The system's own calls: whatever this system lacks (Wine has no taskbar
// progress) leaves every step harmless.
TEST_F(DesktopTest, TheSystemsOwnCallsLeaveTheJobUnharmed) {
  tk::win32::Desktop desktop(window);
  SendMessageW(window, tk::win32::Desktop::TaskbarButtonCreatedMessage(), 0, 0);
  desktop.TaskbarButtonCreated();
  const tk::win32::ComPtr<ITaskbarList3> list = tk::win32::DesktopSystem::CreateTaskbarList();
  std::printf("the taskbar list is %s here\n", list ? "offered" : "missing");
  for (bool succeeded : {true, false}) {
    desktop.BusyChanged(true);
    for (int position = 0; position <= 100; position += 25) desktop.ProgressChanged(position, 0, 100);
    desktop.JobEnded(succeeded);
    desktop.BusyChanged(false);
  }
  EXPECT_TRUE(IsWindow(window));
  EXPECT_NE(tk::win32::Desktop::TaskbarButtonCreatedMessage(), 0u);
}

}  // namespace
