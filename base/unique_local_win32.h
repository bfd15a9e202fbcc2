// The owner of memory the system allocated for us with LocalAlloc (what
// FormatMessage and CommandLineToArgvW hand back), released with LocalFree.
// T is the pointer as the call hands it out: LocalOwner<LPWSTR*> for an
// argument vector, LocalOwner<wchar_t*> for a message.
#pragma once

#include <windows.h>

#include "base/pointer_owner.h"

template <typename T>
using LocalOwner = PointerOwner<T, ::LocalFree>;
