#include "window/form_layout.h"

#include <cstdlib>
#include <cstring>

namespace layout {

const ControlLayout& Control(const char* name) {
  for (const ControlLayout& c : kControls) {
    if (std::strcmp(c.name, name) == 0) return c;
  }
  std::abort();  // a misspelt control name is a programming error
}

int Scale(int value, int dpi) {
  const long long scaled = static_cast<long long>(value) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi : -((-scaled + half) / kDesignDpi));
}

}  // namespace layout
