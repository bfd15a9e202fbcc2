// The main window's layout, written once and built by each platform's
// backend. Sizes are pixels at the design resolution of 96 dpi.
#pragma once

#include <array>
#include <cstdint>

namespace window::layout {

inline constexpr int kDesignDpi = 96;
inline constexpr int kClientWidth = 494;
inline constexpr int kClientHeight = 328;
inline constexpr char16_t kCaption[] = u"Flickwright 1.0";
inline constexpr char16_t kApplicationTitle[] = u"Flickwright";
inline constexpr char16_t kFontName[] = u"Tahoma";
inline constexpr int kFontHeight = -11;  // 8 points at 96 dpi

enum Anchor : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr uint8_t kDefaultAnchors = akLeft | akTop;

enum class Kind { Image, Label, GroupBox, Edit, Button, RadioGroup, ProgressBar };

// Parent of a control: the window or one of the two group boxes.
enum class Parent { Window, SourceGroupBox, ProgressGroupBox };

struct ControlLayout {
  const char* name;
  Kind kind;
  Parent parent;
  int left, top, width, height;  // within the parent's client area
  uint8_t anchors;
  const char16_t* caption;  // nullptr: none
  int tabOrder;             // -1: not a tab stop
};

// In creation order.
inline constexpr std::array<ControlLayout, 10> kControls{{
    {"LogoImage", Kind::Image, Parent::Window, 16, 9, 340, 61, kDefaultAnchors, nullptr, -1},
    {"WWWLabel", Kind::Label, Parent::Window, 16, 297, 132, 13, kDefaultAnchors, nullptr, -1},
    {"SourceGroupBox", Kind::GroupBox, Parent::Window, 16, 82, 463, 60, akLeft | akRight | akBottom, u"Source MOV File",
     0},
    {"SourceEdit", Kind::Edit, Parent::SourceGroupBox, 16, 24, 341, 21, akLeft | akTop | akRight, u"", 0},
    {"OpenButton", Kind::Button, Parent::SourceGroupBox, 370, 22, 75, 25, akTop | akRight, u"&Open", 1},
    {"FormatRadioGroup", Kind::RadioGroup, Parent::Window, 16, 152, 462, 69, akLeft | akRight | akBottom,
     u"AVI Video Format", 1},
    {"ConvertButton", Kind::Button, Parent::Window, 315, 294, 75, 25, akRight | akBottom, u"&Convert", 2},
    {"CloseButton", Kind::Button, Parent::Window, 403, 294, 75, 25, akRight | akBottom, u"Close", 3},
    {"ProgressGroupBox", Kind::GroupBox, Parent::Window, 16, 231, 463, 50, akLeft | akRight | akBottom, u"Convert", 4},
    {"ProgressBar", Kind::ProgressBar, Parent::ProgressGroupBox, 16, 20, 429, 17, akLeft | akTop | akRight, nullptr,
     -1},
}};

// How many controls of c's kind come before c in kControls: the window
// tells its buttons (and its group boxes) apart by this.
constexpr int Ordinal(const ControlLayout& c) {
  int n = 0;
  for (const ControlLayout& other : kControls) {
    if (&other == &c) return n;
    if (other.kind == c.kind) ++n;
  }
  return -1;
}

// The name of the n-th control of a kind, or nullptr.
constexpr const char* NameOf(Kind kind, int n) {
  for (const ControlLayout& c : kControls) {
    if (c.kind == kind && n-- == 0) return c.name;
  }
  return nullptr;
}

// The parent that a group box entry is to the controls inside it, and back.
constexpr Parent ParentFor(const ControlLayout& groupBox) { return static_cast<Parent>(1 + Ordinal(groupBox)); }
constexpr const ControlLayout& GroupBoxFor(Parent parent) {
  int n = static_cast<int>(parent) - 1;
  for (const ControlLayout& c : kControls) {
    if (c.kind == Kind::GroupBox && n-- == 0) return c;
  }
  return kControls[0];  // the window itself has no entry; never asked for
}

constexpr bool SameName(const char* a, const char* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The web label's font: Tahoma, height -11, underlined.
inline constexpr bool kWebLabelUnderline = true;

// The format group: four columns, filled column by column, with the items of
// job/formats.h; the first is selected.
inline constexpr int kFormatColumns = 4;
inline constexpr int kFormatItemIndex = 0;

// The progress bar's range and the timer's interval.
inline constexpr int kProgressMin = 0;
inline constexpr int kProgressMax = 100;
inline constexpr int kTimerIntervalMs = 100;

// The open dialog.
inline constexpr char16_t kOpenFilter[] = u"MOV Video Files (*.mov)|*.mov|All Files (*.*)|*.*";
inline constexpr int kOpenFilterIndex = 1;
inline constexpr char16_t kOpenDefaultExt[] = u"mov";

// Scales a design value to the screen's dpi, rounding to nearest.
int Scale(int value, int dpi);

}  // namespace window::layout
