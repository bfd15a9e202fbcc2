// Where the built front is, as the test program sees it: beside the test (the
// build copies it there), a path that means the same under Wine.
#pragma once

#include <string>

namespace fronttest {

std::u16string BuiltFront();
// The scripted transcoder laid beside the test by the build (Windows only).
std::u16string BuiltScriptedTranscoder();

}  // namespace fronttest
