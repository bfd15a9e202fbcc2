// The owner of one POSIX file descriptor. Descriptors never appear in shared
// headers.
#pragma once

#include <unistd.h>

#include "base/owner.h"

struct DescriptorTraits {
  using Type = int;
  static int Invalid() { return -1; }
  static bool Valid(int fd) { return fd >= 0; }
  static void Release(int fd) { ::close(fd); }
};

using UniqueFd = Owner<DescriptorTraits>;
