// A picture drawn at several scales, and which of its drawings a screen of a
// given resolution shows. Both toolkit sides draw the window's logo this way.
#pragma once

#include <vector>

namespace tk {

// The resolution pictures and layouts are designed at: 100 %.
inline constexpr int kDesignDpi = 96;

// One drawing of a picture: its scale in per cent (100 at its design size)
// and its encoded bytes (PNG), which stay where they are while it is shown
// (compiled into the program, or a resource of it).
struct Picture {
  int percent;
  const void* data;
  unsigned long size;
};

// The drawing to show at a resolution in device pixels per inch: the one
// made for it, else the smallest larger one (to be scaled down), else the
// largest (to be scaled up); never a smaller one stretched while a larger
// one exists. Nothing when no drawing has bytes.
inline const Picture* ChoosePicture(const std::vector<Picture>& pictures, int dpi) {
  const Picture* chosen = nullptr;
  auto largeEnough = [dpi](const Picture& p) { return p.percent * kDesignDpi >= dpi * 100; };
  for (const Picture& p : pictures) {
    if (!p.data || p.size == 0 || p.percent <= 0) continue;
    if (!chosen) {
      chosen = &p;
    } else if (largeEnough(p)) {
      if (!largeEnough(*chosen) || p.percent < chosen->percent) chosen = &p;
    } else if (!largeEnough(*chosen) && p.percent > chosen->percent) {
      chosen = &p;
    }
  }
  return chosen;
}

// A design size at a resolution, rounded to nearest (half up), as layouts
// scale.
inline int ScaleToDpi(int value, int dpi) {
  const long long scaled = static_cast<long long>(value) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kDesignDpi / 2) / kDesignDpi
                                      : -((-scaled + kDesignDpi / 2) / kDesignDpi));
}

}  // namespace tk
