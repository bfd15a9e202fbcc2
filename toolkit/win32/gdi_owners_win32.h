// Owners of the Win32 objects the window and its controls create: GDI
// objects (fonts, bitmaps, brushes), device contexts, an object selected into
// a device context, icons, the shell's item lists (PIDLs), file drops and COM
// interface pointers. Each is released once, by its owner.
#pragma once

// <windows.h> first: the other Win32 headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include "base/owner.h"
#include "base/pointer_owner.h"

namespace tk::win32 {

// A font, bitmap, brush or pen of one's own (never a stock object).
using FontOwner = PointerOwner<HFONT, ::DeleteObject>;
using BitmapOwner = PointerOwner<HBITMAP, ::DeleteObject>;

// A device context of a window (or of the screen, for no window), from GetDC;
// the context is the window, the object the device context.
using WindowDc = ContextOwner<HWND, HDC, ::ReleaseDC>;
inline WindowDc GetWindowDc(HWND window) { return WindowDc({window, ::GetDC(window)}); }

// A memory device context, from CreateCompatibleDC.
using MemoryDc = PointerOwner<HDC, ::DeleteDC>;

// An object selected into a device context: the object it replaced is
// selected again at the end, before either is freed.
using Selection = ContextOwner<HDC, HGDIOBJ, ::SelectObject>;
inline Selection Select(HDC dc, HGDIOBJ object) { return Selection({dc, ::SelectObject(dc, object)}); }

// An icon loaded without LR_SHARED.
using IconOwner = PointerOwner<HICON, ::DestroyIcon>;
// Memory the shell hands out with the task allocator (item lists).
using ItemListOwner = PointerOwner<LPITEMIDLIST, ::CoTaskMemFree>;
// A drop of files from Explorer, until its names have been read.
using DropOwner = PointerOwner<HDROP, ::DragFinish>;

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

}  // namespace tk::win32
