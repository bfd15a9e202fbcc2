/*
 * Answers file and process calls from containers and flags that a test fills beforehand, and logs
 * calls for it to check afterwards. The failure sets stand apart from the file map, so a file can
 * exist and still fail one operation. A started process belongs to the caller; the launcher keeps
 * a bare pointer, good only while the caller holds it.
 */
#include "support/fake_files.h"

namespace fake {

bool Files::FileExists(const Text& path) {
  ++fileExistsCalls;
  if (fileExists) return fileExists(path);
  return files.count(path) != 0;
}

bool Files::DirectoryExists(const Text& path) { return dirs.count(path) != 0; }

uint64_t Files::FileSizeOf(const Text& path) {
  auto it = files.find(path);
  if (it == files.end() || unmeasurable.count(path)) throw transcoder::EInOutError("I/O error: cannot open file");
  return it->second.size();
}

void Files::DeleteFile(const Text& path) {
  deleted.push_back(path);
  if (!undeletable.count(path)) files.erase(path);
}

std::optional<std::vector<uint8_t>> Files::ReadBlock(const Text& path, uint64_t offset, uint32_t size) {
  opened.push_back(path);
  auto it = files.find(path);
  if (it == files.end() || unreadable.count(path)) return std::nullopt;
  const std::vector<uint8_t>& bytes = it->second;
  // Only a full block counts. Subtracting cannot wrap once the offset is in range: 16 bytes at
  // offset 4 leave 12, enough for 8.
  if (offset > bytes.size() || bytes.size() - offset < size) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

void Files::AddFile(const Text& path, std::vector<uint8_t> bytes) { files[path] = std::move(bytes); }

std::u16string Process::ReadPipeText(uint32_t chunkSize) {
  ++readCalls;
  lastChunkSize = chunkSize;
  Text t;
  if (!reads.empty()) {
    t = reads.front();
    reads.pop_front();
  }
  if (afterRead) afterRead();
  return t;
}

transcoder::TProcessStatus Process::Status() {
  if (queryFails) return {};
  if (running) return {true, std::nullopt};
  return {false, exitCode};
}

void Process::End() {
  ++ends;
  // A process that has already finished keeps its own exit code; only the call count changes.
  if (running) {
    running = false;
    exitCode = 0;
  }
}

std::unique_ptr<transcoder::TTranscoderProcess> Launcher::Start(const transcoder::TCommandLine& command) {
  commands.push_back(command);
  if (onStart) onStart(command);
  if (failNext || command.Empty()) {
    failNext = false;
    return nullptr;
  }
  std::unique_ptr<Process> p = next ? std::move(next) : std::make_unique<Process>();
  last = p.get();
  return p;
}

}  // namespace fake
