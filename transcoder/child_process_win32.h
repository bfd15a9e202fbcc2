// Starting a child with its console on a pipe, on Windows: the pieces that
// the program's transcoder launcher (process_win32.cpp) and the front's
// FFmpeg runner (front/platform_win32.cpp) share.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle_win32.h"

namespace transcoder {

// The end of a pipe that the child is given.
enum class ChildEnd { kRead, kWrite };

// An anonymous pipe whose child end is inheritable and whose other end stays
// ours alone: a child that inherited our end would keep the pipe open after
// we close it, and so would every later child.
bool MakeChildPipe(UniqueHandle& ours, UniqueHandle& childs, ChildEnd childEnd);

// CreateProcessW with handle inheritance, the command line copied for the
// call (CreateProcessW may write into it). A process that dies while the
// system is still starting it, before any code of its own has run, fails the
// call with ERROR_INTERNAL_ERROR; Wine does that now and then under load. Such
// a start is tried once more. False, with the last error set, when it fails.
//
// With a `job`, the child is in it from its creation on (the system's job
// list of the new process, Windows 10 and later, and Wine): whoever ends the
// caller at any moment, closing the job's last handle ends the child too.
// Where the system has no job list, the child is created suspended, placed in
// the job and then resumed: a caller ended between the creation and the
// placement leaves a suspended child outside the job.
bool CreateChild(const wchar_t* application, const std::wstring& commandLine, SECURITY_ATTRIBUTES* attributes,
                 DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& info, HANDLE job = nullptr);

// Starts `commandLine` exactly as it stands, hidden, at normal priority, with
// standard input on `input` and standard output and error on `output` (handles
// the child may inherit), in `job` when one is given (see CreateChild).
// `attributes` are those of the new process and its first thread. Gives the
// process, or none when it could not start.
UniqueHandle StartHidden(const std::wstring& commandLine, HANDLE input, HANDLE output,
                         SECURITY_ATTRIBUTES* attributes = nullptr, HANDLE job = nullptr);

// A job object that ends its processes when its last handle closes; none when
// the system cannot make one.
UniqueHandle MakeKillOnCloseJob();

}  // namespace transcoder
