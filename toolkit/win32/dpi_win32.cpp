// The resolution windows are shown at. The per-monitor functions arrived with
// Windows 10 1607; they are looked up when first needed, so that the program
// still starts where they are missing (Windows 7, 8), and the system's
// resolution stands in for them there.
#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

struct DpiFunctions {
  GetDpiForWindowFn getDpiForWindow = nullptr;
  AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;
  GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
  EnableNonClientDpiScalingFn enableNonClientDpiScaling = nullptr;
};

template <typename F>
F Lookup(HMODULE module, const char* name) {
  // A function pointer of one type to another: the documented way of
  // calling what GetProcAddress finds.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
  static const DpiFunctions functions = [] {
    DpiFunctions f;
    // user32 is loaded in every program with a window.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      f.getDpiForWindow = Lookup<GetDpiForWindowFn>(user32, "GetDpiForWindow");
      f.adjustWindowRectExForDpi = Lookup<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
      f.getSystemMetricsForDpi = Lookup<GetSystemMetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
      f.enableNonClientDpiScaling = Lookup<EnableNonClientDpiScalingFn>(user32, "EnableNonClientDpiScaling");
    }
    return f;
  }();
  return functions;
}

}  // namespace

int SystemDpi() {
  const int dpi = GetDeviceCaps(GetWindowDc(nullptr).Get().object, LOGPIXELSY);
  return dpi > 0 ? dpi : kDesignDpi;
}

int WindowDpi(HWND hwnd) {
  if (Functions().getDpiForWindow && hwnd) {
    if (const UINT dpi = Functions().getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  RECT r{0, 0, width, height};
  if (Functions().adjustWindowRectExForDpi) {
    Functions().adjustWindowRectExForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  }
  return r;
}

int SystemMetric(int index, int dpi) {
  if (Functions().getSystemMetricsForDpi) return Functions().getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

void EnableNonClientScaling(HWND hwnd) {
  // Only a per-monitor (v1) window on Windows 10 1607 needs asking; with
  // per-monitor v2 the frame scales by itself and the call fails harmlessly.
  if (Functions().enableNonClientDpiScaling) Functions().enableNonClientDpiScaling(hwnd);
}

}  // namespace tk::win32
