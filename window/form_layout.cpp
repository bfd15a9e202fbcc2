// Scaling the layout's design values to the screen's resolution.
#include "window/form_layout.h"

namespace window::layout {

int Scale(int value, int dpi) {
  const long long scaled = static_cast<long long>(value) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi : -((-scaled + half) / kDesignDpi));
}

}  // namespace window::layout
