// Choosing the output file's name against a file system holding any names:
// the name chosen never exists. Input (see corpus/output_naming_fuzzer/):
//   line 1  the format's index, and W (Windows folder rules) or P (POSIX)
//   line 2  the source path, line 3 the output folder
//   the rest: one existing file per line; a line that begins with "+" names
//   a file in the output folder (the rest of the line is its name)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "job/flickwright_form.h"
#include "job/messages.h"
#include "support/fake_files.h"
#include "support/form_access.h"
#include "support/headless_toolkit.h"
#include "support/test_tool_identity.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// One window for each set of folder rules, made once: only its inputs and
// the files change between runs.
struct Setup {
  explicit Setup(const PathRules& rules, const Text& exe)
      : form(w.Controls(), TFormServices{w.Application, files, w.FolderBrowser, launcher},
             TFormSettings{exe, u"https://www.flickwright.example/", rules, kTestIdentity, kInvariantFormat}) {
    form.FormCreate();
  }
  headless::Window w;
  fake::Files files;
  fake::Launcher launcher;
  TFlickwrightForm form;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup windows(kWindowsPaths, u"C:\\App\\Flickwright.exe");
  static Setup posix(kPosixPaths, u"/opt/flickwright/flickwright");

  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string_view first = fuzz::TakeLine(in);
  const std::vector<int64_t> numbers = fuzz::Numbers(first);
  const bool isPosix = first.find('P') != std::string_view::npos;
  Setup& s = isPosix ? posix : windows;
  const PathRules& rules = isPosix ? kPosixPaths : kWindowsPaths;
  FormAccess job{s.form};

  s.w.SourceEdit.text = Utf8ToUtf16(fuzz::TakeLine(in));
  const Text folder = Utf8ToUtf16(fuzz::TakeLine(in));
  s.w.FormatRadioGroup.index = fuzz::NumberAt<int>(numbers, 0, 0);
  s.w.Application.messages.clear();
  s.files.files.clear();

  Text inFolder = Trim(folder);
  if (inFolder.empty() || inFolder.back() != rules.delimiter) inFolder += rules.delimiter;
  while (!in.empty()) {
    const std::string_view line = fuzz::TakeLine(in);
    if (!line.empty() && line[0] == '+') {
      s.files.AddFile(inFolder + Utf8ToUtf16(line.substr(1)));
    } else {
      s.files.AddFile(Utf8ToUtf16(line));
    }
  }

  job.FOutputDir() = folder;
  const Text name = job.MakeOutputFileName();
  const char16_t* suffix = OutputSuffix(s.w.FormatRadioGroup.index);
  if (suffix == nullptr) {
    Check(name.empty(), "no name without a format");
    Check(s.w.Application.messages.size() == 1 && s.w.Application.messages[0].text == msg::kNoFormat,
          "a missing format is said");
    return 0;
  }
  Check(s.w.Application.messages.empty(), "a name is chosen without a word");
  Check(!name.empty(), "a few files never take every name");
  Check(s.files.files.count(name) == 0, "the name chosen is not an existing file's");
  Check(name.compare(0, inFolder.size(), inFolder) == 0, "the name lies in the output folder");
  const Text ending(suffix);
  Check(name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0,
        "the name ends with the format's suffix");
  return 0;
}
