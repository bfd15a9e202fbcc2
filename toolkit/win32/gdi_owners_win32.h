// Owners of the Win32 objects the window and its controls create: GDI
// objects (fonts, bitmaps, brushes), device contexts, an object selected into
// a device context, icons, the shell's item lists (PIDLs), local memory and
// COM interface pointers. Each is released exactly once, by its owner.
#pragma once

#include <shlobj.h>
#include <windows.h>

#include "base/owner.h"
#include "toolkit/pointer_owner.h"

namespace tkw {

// A font, bitmap, brush or pen of one's own (never a stock object).
using FontOwner = PointerOwner<HFONT, ::DeleteObject>;
using BitmapOwner = PointerOwner<HBITMAP, ::DeleteObject>;

// A device context of a window (or of the screen, for no window), from GetDC.
struct WindowDcTraits {
  struct Type {
    HWND window;
    HDC dc;
  };
  static Type Invalid() { return Type{nullptr, nullptr}; }
  static bool Valid(Type v) { return v.dc != nullptr; }
  static void Release(Type v) { ::ReleaseDC(v.window, v.dc); }
};
using WindowDc = Owner<WindowDcTraits>;
inline WindowDc GetWindowDc(HWND window) { return WindowDc(WindowDcTraits::Type{window, ::GetDC(window)}); }

// A memory device context, from CreateCompatibleDC.
using MemoryDc = PointerOwner<HDC, ::DeleteDC>;

// An object selected into a device context: the one it replaced is selected
// again at the end, before either is freed.
struct SelectionTraits {
  struct Type {
    HDC dc;
    HGDIOBJ replaced;
  };
  static Type Invalid() { return Type{nullptr, nullptr}; }
  static bool Valid(Type v) { return v.dc != nullptr && v.replaced != nullptr; }
  static void Release(Type v) { ::SelectObject(v.dc, v.replaced); }
};
using Selection = Owner<SelectionTraits>;
inline Selection Select(HDC dc, HGDIOBJ object) {
  return Selection(SelectionTraits::Type{dc, ::SelectObject(dc, object)});
}

// An icon loaded without LR_SHARED.
using IconOwner = PointerOwner<HICON, ::DestroyIcon>;
// Memory the shell hands out with the task allocator (item lists).
using ItemListOwner = PointerOwner<LPITEMIDLIST, ::CoTaskMemFree>;
// Memory from LocalAlloc, such as CommandLineToArgvW's vector.
template <typename T>
using LocalOwner = PointerOwner<T, ::LocalFree>;

// One reference to a COM object.
template <typename I>
struct ComTraits {
  using Type = I*;
  static I* Invalid() { return nullptr; }
  static bool Valid(I* p) { return p != nullptr; }
  static void Release(I* p) { p->Release(); }
};
template <typename I>
using ComPtr = Owner<ComTraits<I>>;

}  // namespace tkw
