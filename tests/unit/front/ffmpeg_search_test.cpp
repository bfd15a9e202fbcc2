// Where the front finds FFmpeg, and which FFmpeg it tries first.
#include "front/ffmpeg_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace front {
namespace {

using Args = std::vector<std::string>;

// The lambda stands in for the file system: it answers from `programs` and records each path it is
// asked about, so the test can check the order of the search as well as its result.
TEST(FindFfmpeg, LooksBesideTheFrontFirstThenPathInOrder) {
  std::vector<std::string> asked;
  std::set<std::string> programs;
  // Both are captured by reference, so reassigning `programs` below changes what the next search
  // finds.
  auto isProgram = [&](const std::string& p) {
    asked.push_back(p);
    return programs.count(p) > 0;
  };
  programs = {"/opt/fw/ffmpeg", "/usr/bin/ffmpeg"};
  EXPECT_EQ(FindFfmpeg("/opt/fw/", "/usr/local/bin:/usr/bin", kPosixSearch, isProgram), "/opt/fw/ffmpeg");
  programs = {"/usr/bin/ffmpeg", "/bin/ffmpeg"};
  // Drops the first search's paths, since the list is compared whole after the second.
  asked.clear();
  // The trailing slash of /usr/bin/ must not be doubled in the joined path, and the search ends at
  // the first hit, so /bin is not asked.
  EXPECT_EQ(FindFfmpeg("/opt/fw/", "/usr/local/bin::/usr/bin/:/bin", kPosixSearch, isProgram), "/usr/bin/ffmpeg");
  // The empty entry (the current folder) is not looked in.
  EXPECT_EQ(asked, (Args{"/opt/fw/ffmpeg", "/usr/local/bin/ffmpeg", "/usr/bin/ffmpeg"}));
  // A Windows PATH entry may be quoted; the quotes are not part of the folder.
  programs = {"C:\\Tools\\ffmpeg.exe"};
  EXPECT_EQ(FindFfmpeg("C:\\App\\", "C:\\Windows;\"C:\\Tools\";", kWindowsSearch, isProgram), "C:\\Tools\\ffmpeg.exe");
  programs.clear();
  EXPECT_FALSE(FindFfmpeg("", "", kPosixSearch, isProgram).has_value());
}

TEST(FfmpegChoices, The64BitFfmpegBesideTheFrontComesFirstOnX64WindowsOnly) {
  const std::string x64 = "C:\\App\\ffmpeg-x64.exe", x86 = "C:\\App\\ffmpeg.exe";
  const std::string onPath = "C:\\Tools\\ffmpeg.exe";
  struct Case {
    const char* what;
    Machine machine;
    std::set<std::string> programs;
    Args choices;
  };
  // PATH is a fallback for ffmpeg.exe: in the first case onPath exists too, but x86 beside the
  // front keeps it out of the list.
  const Case cases[] = {
      {"x64: both, 64-bit first", Machine::kX64, {x64, x86, onPath}, {x64, x86}},
      {"x64 without the 64-bit one", Machine::kX64, {x86, onPath}, {x86}},
      {"x64 with only the 64-bit one beside, PATH after it", Machine::kX64, {x64, onPath}, {x64, onPath}},
      {"x64 with the 64-bit one alone", Machine::kX64, {x64}, {x64}},
      {"32-bit Windows", Machine::kX86, {x64, x86}, {x86}},
      {"32-bit Windows with only the 64-bit one", Machine::kX86, {x64}, {}},
      {"Windows on ARM", Machine::kArm64, {x64, x86}, {x86}},
      {"nothing", Machine::kX64, {}, {}},
  };
  for (const Case& c : cases) {
    auto isProgram = [&](const std::string& p) { return c.programs.count(p) > 0; };
    EXPECT_EQ(FfmpegChoices("C:\\App\\", "C:\\Windows;C:\\Tools", kWindowsSearch, c.machine, isProgram), c.choices)
        << c.what;
  }
  // A 64-bit FFmpeg is looked for beside the front only, never on PATH, and
  // not at all where the front's folder is unknown.
  auto onPathOnly = [&](const std::string& p) { return p == "C:\\Tools\\ffmpeg-x64.exe" || p == onPath; };
  // The predicate would accept a 64-bit program on PATH, so looking for one there would add a
  // second choice.
  EXPECT_EQ(FfmpegChoices("C:\\App\\", "C:\\Tools", kWindowsSearch, Machine::kX64, onPathOnly), Args{onPath});
  // Accepts even a bare file name, so a name joined to the empty folder would show up in the
  // choices.
  auto anywhere = [](const std::string& p) { return p.find("ffmpeg") != std::string::npos; };
  EXPECT_EQ(FfmpegChoices("", "C:\\Tools", kWindowsSearch, Machine::kX64, anywhere), Args{onPath});
  // Elsewhere there is one FFmpeg.
  EXPECT_EQ(FfmpegChoices("/opt/fw/", "/usr/bin", kPosixSearch, Machine::kX64, anywhere), Args{"/opt/fw/ffmpeg"});
}

}  // namespace
}  // namespace front
