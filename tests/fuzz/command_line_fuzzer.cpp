// Windows command-line quoting and splitting: splitting what quoting wrote
// gives back the same arguments, for any arguments. Input (see
// corpus/command_line_fuzzer/): one argument per line, the program's path
// first; the whole input is also tried as one argument and as a command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "front/windows_command_line.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// A Windows path cannot hold a quote, so the program's path is quoted whole.
std::string WithoutQuotes(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '"') out += c;
  }
  return out;
}

void CheckRoundTrip(std::vector<std::string> args) {
  if (args.empty()) return;
  args[0] = WithoutQuotes(args[0]);
  Check(front::SplitWindowsCommandLine(front::JoinWindowsCommandLine(args)) == args,
        "splitting the joined line gives back the arguments");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> lines;
  for (std::string_view rest = in; !rest.empty();) lines.emplace_back(fuzz::TakeLine(rest));
  CheckRoundTrip(lines);

  CheckRoundTrip({"C:\\Program Files\\Flickwright\\ffmpeg.exe", std::string(in)});

  // What the splitter reads from any line survives being written again.
  std::vector<std::string> read = front::SplitWindowsCommandLine(in);
  if (!read.empty() && read[0].find('"') == std::string::npos) CheckRoundTrip(read);
  return 0;
}
