// The full path of the running program, from the system rather than from
// argv[0] (which is whatever the starter chose to pass).
#pragma once

#include "base/text.h"

// Empty when the system cannot tell.
Text OwnExecutablePath();
