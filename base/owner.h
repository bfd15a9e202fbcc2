// Owner<Traits>: a move-only owner of one operating-system object (a file
// descriptor, a handle, a font, a GObject reference...). Traits says what
// the object is and how it is released:
//   using Type = ...;              the raw value
//   static Type Invalid();         the value that owns nothing
//   static bool Valid(Type v);     whether v needs releasing
//   static void Release(Type v);   releases it
// A copy would release the same object twice, so there is none.
#pragma once

#include <utility>

template <typename Traits>
class Owner {
 public:
  using Type = typename Traits::Type;

  Owner() = default;
  explicit Owner(Type value) : value_(value) {}
  Owner(Owner&& other) noexcept : value_(std::exchange(other.value_, Traits::Invalid())) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.value_, Traits::Invalid()));
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() { Reset(); }

  Type Get() const { return value_; }
  bool Valid() const { return Traits::Valid(value_); }
  explicit operator bool() const { return Valid(); }
  // For the calls that write a new object through a pointer; whatever was
  // owned before is released first.
  Type* Put() {
    Reset();
    return &value_;
  }
  // Hands the object over to the caller, who releases it.
  Type Release() { return std::exchange(value_, Traits::Invalid()); }
  void Reset(Type value = Traits::Invalid()) {
    if (Traits::Valid(value_)) Traits::Release(value_);
    value_ = value;
  }

 private:
  Type value_ = Traits::Invalid();
};
