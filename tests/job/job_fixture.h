// A window with fakes behind it, and a way into the job record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "job/flickwright_form.h"
#include "support/fake_files.h"
#include "support/headless_toolkit.h"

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

// An identity small enough to write by hand: bytes 0x11 0x22 0x33 0x44 at
// positions 0, 2, 5 and 7 of the 8-byte block at offset 4.
inline constexpr TToolIdentity kTestIdentity{4, 8, {0, 2, 5, 7}, {0x11, 0x22, 0x33, 0x44}};

inline std::vector<uint8_t> GoodToolBytes() {
  std::vector<uint8_t> bytes(16, 0);
  bytes[4 + 0] = 0x11;
  bytes[4 + 2] = 0x22;
  bytes[4 + 5] = 0x33;
  bytes[4 + 7] = 0x44;
  return bytes;
}

class JobTest : public ::testing::Test {
 protected:
  explicit JobTest(const PathRules& rules = kWindowsPaths, Text exe = u"C:\\App\\Flickwright.exe")
      : rules_(rules), exe_(std::move(exe)) {
    Recreate();
  }

  void Recreate() {
    form.reset();
    form = std::make_unique<TFlickwrightForm>(
        w.Controls(), TFormServices{w.Application, files, w.FolderBrowser, launcher, w.Desktop},
        TFormSettings{exe_, u"https://www.flickwright.example/", rules_, kTestIdentity, kInvariantFormat});
    w.form.closeQuery = [this](bool& canClose) { form->FormCloseQuery(canClose); };
    form->FormCreate();
  }

  FormAccess Job() { return FormAccess{*form}; }

  // A tool file, a source and an output folder that pass every check.
  void ReadyToConvert(const Text& source = u"D:\\Clips\\clip.mov", const Text& folder = u"D:\\Out") {
    files.AddFile(u"C:\\App\\Flickwright.dll", GoodToolBytes());
    files.AddFile(source, size_t{100});
    files.AddDir(folder);
    w.SourceEdit.text = source;
    w.FolderBrowser.answers.push_back(folder);
  }

  // Messages shown so far, as text only.
  std::vector<Text> Texts() const {
    std::vector<Text> out;
    for (const auto& m : w.Application.messages) out.push_back(m.text);
    return out;
  }

  headless::Window w;
  fake::Files files;
  fake::Launcher launcher;
  std::unique_ptr<TFlickwrightForm> form;

 private:
  PathRules rules_;
  Text exe_;
};
