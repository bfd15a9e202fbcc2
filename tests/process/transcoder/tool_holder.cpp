// A stand-in for the program in tests of what happens when the program is
// killed outright: starts its arguments as the transcoder through the
// platform's launcher, exactly as the window does, and then waits to be
// killed, holding the running tool.
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/text.h"
#include "transcoder/process.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tool_holder PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  transcoder::TCommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::u16string piece = Utf8ToUtf16(argv[i]);
    if (!command.text.empty()) command.text += u' ';
    command.text += u'"' + piece + u'"';
    command.args.push_back(piece);
  }
  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  std::unique_ptr<transcoder::TTranscoderProcess> tool = launcher->Start(command);
  if (!tool) {
    std::fputs("tool_holder: the tool did not start\n", stderr);
    return 1;
  }
  for (;;) {
    tool->ReadPipeText(4096);  // keeps the tool's console from filling up
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
