// A way into a form's job record for tests and fuzz targets: reads and sets
// its fields and calls its private steps. Needs no test framework, so that
// the fuzz targets use it without one.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "job/flickwright_form.h"

// Reads and sets the job record of a form, and calls its private steps.
struct FormAccess {
  TFlickwrightForm& f;

  Text& FAppDir() { return f.FAppDir; }
  Text& FLastOutputDir() { return f.FLastOutputDir; }
  Text& FOutputDir() { return f.FOutputDir; }
  Text& FSourceFile() { return f.FSourceFile; }
  Text& FOutputFile() { return f.FOutputFile; }
  TJobPhase& FPhase() { return f.FPhase; }
  Text& FBitrate() { return f.FBitrate; }
  uint32_t& FDuration() { return f.FDuration; }
  bool& FInTick() { return f.FInTick; }
  uint32_t FReadChunkSize() { return f.FReadChunkSize; }
  const TTextList& FOutputLines() { return f.FOutputLines; }
  bool HoldsProcess() { return f.FProcess != nullptr; }

  Text MakeOutputFileName() { return f.MakeOutputFileName(); }
  transcoder::TCommandLine MakeCommandLine() { return f.MakeCommandLine(); }
  void StartTranscoder() { f.StartTranscoder(); }
  void EnableControls(bool enabled) { f.EnableControls(enabled); }
  bool ToolIsValid() { return f.ToolIsValid(); }
  bool TranscoderRunning() { return f.TranscoderRunning(); }
  bool TranscoderEnded() { return f.TranscoderEnded(); }
};
