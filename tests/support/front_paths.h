// Where the built front is, as the test program sees it: beside the test (the
// build copies it there), a path that means the same under Wine.
#pragma once

#include <string>

#include "support/beside_self.h"

namespace fronttest {

inline std::u16string BuiltFront() { return (testfiles::SelfDirectory() / "Flickwright.dll").u16string(); }
// The scripted transcoder laid beside the test by the build (Windows only).
inline std::u16string BuiltScriptedTranscoder() {
  return testfiles::ProgramBesideSelf("scripted_transcoder").u16string();
}

}  // namespace fronttest
