// What both windows give the form besides its controls: the program's own
// file system and transcoder launcher, and the settings of this build.
#pragma once

#include <memory>

#include "job/flickwright_form.h"

namespace window {

struct NativeServices {
  std::unique_ptr<transcoder::TFileSystem> Files = transcoder::MakeNativeFileSystem();
  std::unique_ptr<transcoder::TTranscoderLauncher> Launcher = transcoder::MakeNativeLauncher();

  TFormServices With(tk::TApplication& application, tk::TFolderBrowser& folderBrowser, tk::TDesktop& desktop) {
    return TFormServices{application, *Files, folderBrowser, *Launcher, desktop};
  }
};

// The running program's path, the web address and the tool identity of the
// build, the platform's folder rules and the invariant number format.
TFormSettings NativeFormSettings(const PathRules& paths);

}  // namespace window
