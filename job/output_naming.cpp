// Choosing the output file's name: the source's name with the format's
// suffix in the output folder, numbered so that no existing file is taken.
#include "job/flickwright_form.h"
#include "job/messages.h"

namespace {

constexpr int32_t kHighestCounter = 100000;

}  // namespace

Text TFlickwrightForm::MakeOutputFileName() {
  const char16_t* suffix = OutputSuffix(FormatRadioGroup.ItemIndex());
  if (suffix == nullptr) {
    Application.ShowMessage(msg::kNoFormat);
    return Text();
  }
  const Text name = ExtractFileName(SourceEdit.GetText(), Settings.Paths);
  const Text ext = ExtractFileExt(name);
  const Text stem = name.substr(0, name.size() - ext.size());

  FOutputDir = Trim(FOutputDir);
  if (FOutputDir.empty() || FOutputDir.back() != Settings.Paths.delimiter) FOutputDir += Settings.Paths.delimiter;

  const Text base = FOutputDir + stem;
  for (int32_t n = 0; n <= kHighestCounter; ++n) {
    Text candidate = base;
    if (n > 0) candidate += u"(" + IntToText(n) + u")";
    candidate += suffix;
    if (!Files.FileExists(candidate)) return candidate;
  }
  return Text();  // every name is taken; nothing is shown
}
