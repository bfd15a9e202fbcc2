// A window with fakes behind it, and a way into the job record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "job/flickwright_form.h"
#include "support/fake_files.h"
#include "support/form_access.h"
#include "support/headless_toolkit.h"
#include "support/test_tool_identity.h"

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
