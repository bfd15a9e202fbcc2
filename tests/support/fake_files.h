// In-memory stand-ins for the file system and the transcoder process, so the
// job can be driven tick by tick without the operating system.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "transcoder/files.h"
#include "transcoder/process.h"

namespace fake {

class Files : public transcoder::TFileSystem {
 public:
  bool FileExists(const Text& path) override;
  bool DirectoryExists(const Text& path) override;
  uint64_t FileSizeOf(const Text& path) override;
  void DeleteFile(const Text& path) override;
  std::optional<std::vector<uint8_t>> ReadBlock(const Text& path, uint64_t offset, uint32_t size) override;

  void AddFile(const Text& path, std::vector<uint8_t> bytes = {1});
  void AddFile(const Text& path, size_t size) { AddFile(path, std::vector<uint8_t>(size, 'x')); }
  void AddDir(const Text& path) { dirs.insert(path); }

  std::map<Text, std::vector<uint8_t>> files;
  std::set<Text> dirs;
  std::set<Text> unmeasurable;  // FileSizeOf raises for these
  std::set<Text> undeletable;   // DeleteFile leaves these
  std::set<Text> unreadable;    // ReadBlock cannot open these
  // When set, answers FileExists instead of the map.
  std::function<bool(const Text&)> fileExists;
  std::vector<Text> opened;   // every path ReadBlock opened
  std::vector<Text> deleted;  // every path DeleteFile was called for
  long long fileExistsCalls = 0;
};

// A transcoder pass driven by the test: it hands out queued reads one per
// call and runs until told otherwise.
class Process : public transcoder::TTranscoderProcess {
 public:
  std::u16string ReadPipeText(uint32_t chunkSize) override;
  transcoder::TProcessStatus Status() override;
  void End() override;

  std::deque<Text> reads;           // one entry per ReadPipeText call that finds text
  std::function<void()> afterRead;  // what the tool does just after a read
  bool running = true;
  bool queryFails = false;
  int exitCode = 0;
  int readCalls = 0;
  int ends = 0;
  uint32_t lastChunkSize = 0;
};

class Launcher : public transcoder::TTranscoderLauncher {
 public:
  std::unique_ptr<transcoder::TTranscoderProcess> Start(const transcoder::TCommandLine& command) override;

  // The process the next successful start hands out; a new one by default.
  std::unique_ptr<Process> next;
  bool failNext = false;
  std::vector<transcoder::TCommandLine> commands;  // every start asked for
  Process* last = nullptr;                         // the process started last (owned by the form)
  std::function<void(const transcoder::TCommandLine&)> onStart;
};

}  // namespace fake
