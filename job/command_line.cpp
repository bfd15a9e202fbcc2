// The transcoder's command lines: the probe and the eight conversions, in the
// one text Windows starts and the argument vector POSIX starts.
#include "job/flickwright_form.h"

namespace {

constexpr int32_t kDefaultBitrate = 1000;
constexpr int32_t kLowestVideoBitrate = 800;

// Options hold no file names, so splitting them at spaces gives the tool's
// arguments.
void AppendWords(std::vector<Text>& args, TextView options) {
  size_t i = 0;
  while (i < options.size()) {
    while (i < options.size() && options[i] == u' ') ++i;
    const size_t start = i;
    while (i < options.size() && options[i] != u' ') ++i;
    // Trailing spaces leave `start` at the end of the text, so no empty argument is added.
    if (i > start) args.emplace_back(options.substr(start, i - start));
  }
}

Text Quoted(TextView path) { return u"\"" + Text(path) + u"\""; }

}  // namespace

// A quarter of the given number, but at least 800: "4000" gives 1000, "2000" gives 500 and so 800.
// Text that is no number counts as 1000, which also ends at 800.
int32_t VideoBitrate(TextView FBitrate) {
  const int32_t bitrate = TryTextToInt(FBitrate).value_or(kDefaultBitrate) / 4;
  return bitrate <= kLowestVideoBitrate ? kLowestVideoBitrate : bitrate;
}

transcoder::TCommandLine BuildCommandLine(TextView toolPath, TextView sourceFile, TextView outputFile, TJobPhase phase,
                                          int formatIndex, TextView bitrate) {
  transcoder::TCommandLine command;
  if (phase != jpProbe && phase != jpConvert) return command;
  const TOutputFormat* format = OutputFormat(formatIndex);
  // The probe uses no format, so only a conversion needs a valid index; without one the command
  // stays empty.
  if (phase == jpConvert && format == nullptr) return command;

  command.text = Quoted(toolPath) + u" -i " + Quoted(sourceFile);
  command.args = {Text(toolPath), u"-i", Text(sourceFile)};
  if (phase == jpConvert) {
    Text options = Ascii(format->optionsBeforeBitrate);
    // With no second part, the first holds all the options and the bitrate is ignored.
    if (format->optionsAfterBitrate != nullptr) {
      options += IntToText(VideoBitrate(bitrate)) + Ascii(format->optionsAfterBitrate);
    }
    // Nothing is put between the pieces, so the format's options must bring their own spaces at
    // both ends.
    command.text += options + Quoted(outputFile);
    AppendWords(command.args, options);
    // Added whole, after the splitting, so spaces in the path survive.
    command.args.emplace_back(outputFile);
  }
  return command;
}

transcoder::TCommandLine TFlickwrightForm::MakeCommandLine() const {
  return BuildCommandLine(FAppDir + ToolFileName, FSourceFile, FOutputFile, FPhase, FormatRadioGroup.ItemIndex(),
                          FBitrate);
}
