// The owner of one object that a C function frees: PointerOwner<T, Free>
// holds a T (a pointer or a handle, nullptr when it owns nothing) and calls
// Free on it once. The platform headers name their objects with it.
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
