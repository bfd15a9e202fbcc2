// Owners of objects that a C function frees, for the platform headers to
// name their objects with: PointerOwner<T, Free> holds a T (a pointer or a
// handle, nullptr when it owns nothing) and calls Free on it once.
// ContextOwner does the same for an object freed together with another.
#pragma once

#include "base/owner.h"

template <typename T, auto Free>
struct FreedWith {
  using Type = T;
  static T Invalid() { return nullptr; }
  static bool Valid(T object) { return object != nullptr; }
  static void Release(T object) { Free(object); }
};

template <typename T, auto Free>
using PointerOwner = Owner<FreedWith<T, Free>>;

// The same for an object released with the help of another one: a device
// context with its window (ReleaseDC), a selection with its device context
// (SelectObject of what it replaced). Free(context, object).
template <typename Context, typename Object, auto Free>
struct FreedWithContext {
  struct Type {
    Context context;
    Object object;
  };
  static Type Invalid() { return Type{Context(), nullptr}; }
  static bool Valid(const Type& v) { return v.object != nullptr; }
  static void Release(const Type& v) { Free(v.context, v.object); }
};

template <typename Context, typename Object, auto Free>
using ContextOwner = Owner<FreedWithContext<Context, Object, Free>>;
