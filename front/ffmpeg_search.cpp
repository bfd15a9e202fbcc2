// Where the front finds FFmpeg (see ffmpeg_search.h).
#include "front/ffmpeg_search.h"

#include <vector>

namespace front {
namespace {

// `folder` must not be empty, as back() needs a character; both callers see to that. A trailing
// '/' counts as a separator on Windows too, so "C:/av/" gets no backslash added.
std::string InFolder(std::string folder, const SearchRules& rules, const char* fileName) {
  if (folder.back() != rules.folderSeparator && folder.back() != '/') {
    folder += rules.folderSeparator;
  }
  return folder + fileName;
}

}  // namespace

std::optional<std::string> FindFfmpeg(const std::string& ownFolder, const std::string& pathVariable,
                                      const SearchRules& rules,
                                      const std::function<bool(const std::string&)>& isProgram) {
  std::vector<std::string> folders;
  if (!ownFolder.empty()) folders.push_back(ownFolder);
  size_t start = 0;
  // With "/a:/b" the entries start at 0 and 3; the last one takes `end` = 5, the size, so `start`
  // becomes 6 and the loop ends. An empty PATH gives one empty entry, dropped below.
  while (start <= pathVariable.size()) {
    size_t end = pathVariable.find(rules.listSeparator, start);
    if (end == std::string::npos) end = pathVariable.size();
    std::string entry = pathVariable.substr(start, end - start);
    // Windows allows a PATH entry in quotes.
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
      entry = entry.substr(1, entry.size() - 2);
    }
    // Tested after the quotes are gone, so that a bare pair of them is dropped too.
    if (!entry.empty()) folders.push_back(entry);
    start = end + 1;
  }
  for (const std::string& folder : folders) {
    std::string candidate = InFolder(folder, rules, rules.fileName);
    if (isProgram(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> FfmpegChoices(const std::string& ownFolder, const std::string& pathVariable,
                                       const SearchRules& rules, Machine machine,
                                       const std::function<bool(const std::string&)>& isProgram) {
  std::vector<std::string> choices;
  // Without `ownFolder` the 64-bit program is not looked for at all, not even on PATH.
  if (machine == Machine::kX64 && rules.x64FileName && !ownFolder.empty()) {
    std::string x64 = InFolder(ownFolder, rules, rules.x64FileName);
    if (isProgram(x64)) choices.push_back(std::move(x64));
  }
  // This search tries only `rules.fileName`, so under kWindowsSearch the two choices are different
  // files, the second being the fallback.
  if (std::optional<std::string> found = FindFfmpeg(ownFolder, pathVariable, rules, isProgram)) {
    choices.push_back(std::move(*found));
  }
  return choices;
}

}  // namespace front
