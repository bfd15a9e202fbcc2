// A scripted stand-in for the transcoder, for tests of everything that runs
// it. It accepts any command line; the program's own are
//   probe:       "<tool>" -i "<source>"
//   conversion:  "<tool>" -i "<source>" -y <options...> "<output>"
// A run is a conversion when one of its arguments is "-y"; the output file is
// then its last argument. Otherwise it is a probe.
//
// Choosing what it does: a script, the first of
//   1. the file named after a leading "--script <file>" (those two arguments
//      are then not part of the command line proper),
//   2. the file named by the environment variable FW_SCRIPTED_SCRIPT,
//   3. "<this executable's full path>.script", e.g. Flickwright.dll.script,
// that exists. With none, a probe writes the probe report and a conversion
// writes 10 progress reports 50 ms apart and a 1000-byte output file.
//
// A script has one command per line; blank lines and lines starting with #
// are skipped. Text arguments take the escapes \n \r \t \0 \\ and \xHH.
//   probe: | convert: | all:   the commands below run only in that pass
//                              (all: is where a script starts)
//   text <text>               writes text in the console code page (the OEM
//                              code page on Windows, UTF-8 elsewhere)
//   raw <text>                writes the bytes as they stand
//   probe-report [<duration> [<bitrate>]]
//                              writes a probe report holding
//                              "Duration: <duration>, start: 0.000000,
//                              bitrate: <bitrate> kb/s"
//                              (default 00:01:23.45 and 1500)
//   progress <count> <step> <pace-ms>
//                              writes <count> reports "frame= ... time=<t>
//                              bitrate= ...", t = step, 2*step ... seconds
//                              with two decimals, one every <pace-ms>
//   output <bytes>             writes the output file (the last argument)
//                              with that many bytes; 0 leaves an empty file
//   flood <bytes>              writes that many bytes of console text
//   sleep <ms>
//   hang                       waits until it is ended
//   child <pid-file>           starts a copy of itself that writes its process
//                              id and a line feed to <pid-file> and then
//                              waits until it is ended; goes on once the
//                              line is there (fails with 125 if the copy
//                              ends before)
//   pid <pid-file>             writes its own process id and a line feed to
//                              <pid-file>
//   stdin-check <ms>           writes "stdin silent", "stdin closed" or
//                              "stdin data" and a line feed: what its
//                              standard input showed within <ms>
//   exit <code>                ends now with that exit code (the end of the
//                              script exits with 0)
// Every write goes out at once, unbuffered: two "text" commands with a
// "sleep" between them split a text across two writes.
//
// Recording: every run appends how it was started to the file named by the
// environment variable FW_SCRIPTED_RECORD, or else to
// "<this executable's full path>.record". A record is a line "<n>" followed
// by n items, each "<byte length>:<UTF-8 bytes>\n". On POSIX the items are the
// argument vector (the program's own name first); on Windows there is one
// item, the command line exactly as the starter gave it.
// scripted_record.h reads the records back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scripted_platform.h"

namespace {

using scripted::WriteOut;

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        if (i + 2 < s.size()) {
          out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
          i += 2;
        }
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  std::FILE* f = scripted::OpenFile(path, "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  std::fclose(f);
  return true;
}

void Record(const std::vector<std::string>& args) {
  std::string path = scripted::Environment("FW_SCRIPTED_RECORD");
  if (path.empty()) path = scripted::SelfPath() + ".record";
  const std::vector<std::string> items = scripted::StartedAs(args);
  std::string record = std::to_string(items.size()) + "\n";
  for (const std::string& item : items) record += std::to_string(item.size()) + ":" + item + "\n";
  if (std::FILE* f = scripted::OpenFile(path, "ab")) {
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }
}

void Emit(const std::string& bytes) {
  if (!WriteOut(bytes.data(), bytes.size())) std::exit(141);  // nobody reads any more
}

[[noreturn]] void Hang() {
  for (;;) scripted::SleepMs(1000);
}

void ProbeReport(const std::string& source, const std::string& duration, const std::string& bitrate) {
  Emit("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '" + scripted::ConsoleBytes(source) +
       "':\n"
       "  Metadata:\n"
       "    major_brand     : qt\n"
       "  Duration: " +
       duration + ", start: 0.000000, bitrate: " + bitrate +
       " kb/s\n"
       "  Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 640x480, 1372 kb/s, 25 fps\n"
       "  Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s\n"
       "At least one output file must be specified\n");
}

void Progress(int count, double step, unsigned pace) {
  for (int i = 1; i <= count; ++i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame=%5d fps= 25 q=2.0 size=%8dkB time=%.2f bitrate= 400.0kbits/s speed=1.00x    \r", i * 25,
                  i * 50, step * i);
    Emit(line);
    if (pace) scripted::SleepMs(pace);
  }
  Emit("\n");
}

void Flood(long long bytes) {
  std::string block;
  long long line = 0;
  while (block.size() < 65536) {
    char text[128];
    std::snprintf(text, sizeof text, "flood line %08lld: the quick brown fox jumps over the lazy dog again\n", line++);
    block += text;
  }
  while (bytes > 0) {
    const std::size_t n = bytes < static_cast<long long>(block.size()) ? static_cast<std::size_t>(bytes) : block.size();
    Emit(block.substr(0, n));
    bytes -= static_cast<long long>(n);
  }
}

bool WriteOutput(const std::string& path, long long bytes) {
  std::FILE* f = scripted::OpenFile(path, "wb");
  if (!f) return false;
  const std::string block(65536, 'v');
  while (bytes > 0) {
    const std::size_t n = bytes < 65536 ? static_cast<std::size_t>(bytes) : block.size();
    std::fwrite(block.data(), 1, n, f);
    bytes -= static_cast<long long>(n);
  }
  return std::fclose(f) == 0;
}

std::string Argument(const std::string& line, std::size_t commandLength) {
  if (line.size() <= commandLength + 1) return {};
  return line.substr(commandLength + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// The process id and a line feed: a reader that sees the line feed has it all.
bool WriteProcessId(const std::string& path) {
  const std::string id = std::to_string(scripted::ProcessId()) + "\n";
  std::FILE* f = scripted::OpenFile(path, "wb");
  if (!f) return false;
  std::fwrite(id.data(), 1, id.size(), f);
  return std::fclose(f) == 0;
}

const char kDefaultScript[] =
    "probe:\n"
    "probe-report\n"
    "convert:\n"
    "progress 10 8.3 50\n"
    "output 1000\n";

int Run(const std::string& script, bool conversion, const std::string& source, const std::string& output) {
  std::string section = "all";
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line == "probe:" || line == "convert:" || line == "all:") {
      section = line.substr(0, line.size() - 1);
      continue;
    }
    if ((section == "probe" && conversion) || (section == "convert" && !conversion)) continue;

    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& command = words[0];
    auto number = [&](std::size_t i, long long fallback) {
      return i < words.size() ? std::atoll(words[i].c_str()) : fallback;
    };
    if (command == "text") {
      Emit(scripted::ConsoleBytes(Unescape(Argument(line, 4))));
    } else if (command == "raw") {
      Emit(Unescape(Argument(line, 3)));
    } else if (command == "probe-report") {
      ProbeReport(source, words.size() > 1 ? words[1] : "00:01:23.45", words.size() > 2 ? words[2] : "1500");
    } else if (command == "progress") {
      Progress(static_cast<int>(number(1, 10)), words.size() > 2 ? std::atof(words[2].c_str()) : 1.0,
               static_cast<unsigned>(number(3, 100)));
    } else if (command == "output") {
      if (!output.empty()) WriteOutput(output, number(1, 1000));
    } else if (command == "flood") {
      Flood(number(1, 1 << 20));
    } else if (command == "sleep") {
      scripted::SleepMs(static_cast<unsigned>(number(1, 100)));
    } else if (command == "hang") {
      Hang();
    } else if (command == "child") {
      const std::string pidFile = Argument(line, 5);
      // Emptied first: a line left by an earlier run is not this copy's.
      if (std::FILE* f = scripted::OpenFile(pidFile, "wb")) std::fclose(f);
      auto written = [&] {
        std::string id;
        return ReadWholeFile(pidFile, id) && !id.empty() && id.back() == '\n';
      };
      if (!scripted::StartSelf({"--child", pidFile}, written)) return 125;
    } else if (command == "pid") {
      if (!WriteProcessId(Argument(line, 3))) return 125;
    } else if (command == "stdin-check") {
      Emit(std::string("stdin ") + scripted::StandardInputState(static_cast<unsigned>(number(1, 500))) + "\n");
    } else if (command == "exit") {
      return static_cast<int>(number(1, 0));
    } else {
      std::fprintf(stderr, "scripted transcoder: unknown command: %s\n", line.c_str());
      return 126;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = scripted::Arguments(argc, argv);

  if (args.size() >= 3 && args[1] == "--child") {
    WriteProcessId(args[2]);
    Hang();
  }

  std::string scriptPath;
  if (args.size() >= 3 && args[1] == "--script") {
    scriptPath = args[2];
    args.erase(args.begin() + 1, args.begin() + 3);
  }
  Record(args);

  std::string script;
  if (scriptPath.empty()) scriptPath = scripted::Environment("FW_SCRIPTED_SCRIPT");
  if (scriptPath.empty() || !ReadWholeFile(scriptPath, script)) {
    script.clear();
    if (!ReadWholeFile(scripted::SelfPath() + ".script", script)) script = kDefaultScript;
  }

  bool conversion = false;
  std::string source;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-y") conversion = true;
    if (args[i] == "-i" && i + 1 < args.size()) source = args[i + 1];
  }
  const std::string output = conversion ? args.back() : std::string();
  return Run(script, conversion, source, output);
}
