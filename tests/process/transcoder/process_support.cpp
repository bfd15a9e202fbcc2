// The process tests' shared pieces (see process_support.h).
#include "process_support.h"

namespace proctest {

// Turns scripts and pieces into running passes and follows them to their end. StartScripted writes
// its script to the folder, lets MakeCommand build the command and hands that to the launcher.
// DrainUntilEnded then polls the returned process, while WaitForChildId polls a file that the
// script's child fills in.
transcoder::TCommandLine MakeCommand(const std::vector<std::u16string>& pieces) {
  transcoder::TCommandLine command;
  for (const std::u16string& p : pieces) {
    if (!command.text.empty()) command.text += u' ';
    command.text += u'"' + p + u'"';
  }
  command.args = pieces;
  return command;
}

std::unique_ptr<transcoder::TTranscoderProcess> StartScripted(transcoder::TTranscoderLauncher& launcher,
                                                              const TempFolder& folder, const std::string& script,
                                                              std::vector<std::u16string> extraArgs) {
  // The count runs on across calls, so a second pass in the same folder gets script1.txt and
  // leaves script0.txt as it was.
  static int scripts = 0;
  const fs::path scriptFile = folder / ("script" + std::to_string(scripts++) + ".txt");
  WriteFile(scriptFile, script);
  std::vector<std::u16string> pieces{U16(ScriptedTranscoder()), u"--script", U16(scriptFile)};
  pieces.insert(pieces.end(), extraArgs.begin(), extraArgs.end());
  return launcher.Start(MakeCommand(pieces));
}

std::u16string DrainUntilEnded(transcoder::TTranscoderProcess& process, uint32_t chunkSize,
                               std::chrono::milliseconds limit) {
  std::u16string all;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The exit state is read before the pipe: text written just before the
    // end is then still read on this round.
    const bool ended = !process.Status().running;
    const std::u16string text = process.ReadPipeText(chunkSize);
    all += text;
    // A tool that pauses between writes also gives empty text, so the loop stops only if it had
    // ended before that read.
    if (text.empty() && ended) break;
    if (std::chrono::steady_clock::now() > end) {
      ADD_FAILURE() << "the pass did not end in time";
      break;
    }
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return all;
}

unsigned long WaitForChildId(const fs::path& pidFile) {
  std::string content;
  WaitUntil([&] {
    content = ReadFile(pidFile);
    // The line feed shows that the number is whole: "12" may be the start of "1234\n".
    return !content.empty() && content.back() == '\n';
  });
  return content.empty() ? 0 : std::stoul(content);
}

}  // namespace proctest
