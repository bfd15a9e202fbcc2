// The Windows runtime's rules for splitting and quoting a command line.
#include "front/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace front {
namespace {

using Args = std::vector<std::string>;

// Whole vectors are compared, so a stray empty piece or two merged pieces fail just as a wrong
// piece does.
TEST(WindowsCommandLine, SplitsTheProgramsLinesIntoItsPieces) {
  // The probe and a conversion line exactly as the program writes them,
  // double space before -acodec included.
  EXPECT_EQ(
      SplitWindowsCommandLine("\"C:\\Program Files\\Flickwright\\Flickwright.dll\" -i \"D:\\Clips\\my clip.mov\""),
      (Args{"C:\\Program Files\\Flickwright\\Flickwright.dll", "-i", "D:\\Clips\\my clip.mov"}));
  // The two spaces after 800k must count as one separator: the line has 17 pieces, and an empty
  // one between them would make 18.
  EXPECT_EQ(SplitWindowsCommandLine("\"C:\\F\\Flickwright.dll\" -i \"D:\\a b\\c.mov\" -y -vcodec "
                                    "mpeg4 -b 800k  -acodec libfaac -ab 128000 -ar 48000 -ac 2 "
                                    "\"D:\\Out\\c.mp4\""),
            (Args{"C:\\F\\Flickwright.dll", "-i", "D:\\a b\\c.mov", "-y", "-vcodec", "mpeg4", "-b", "800k", "-acodec",
                  "libfaac", "-ab", "128000", "-ar", "48000", "-ac", "2", "D:\\Out\\c.mp4"}));
}

TEST(WindowsCommandLine, FollowsTheRuntimesBackslashAndQuoteRules) {
  // Backslashes act as escapes only in front of a quote. In a\\b both stay; in a\\\"b the three
  // give one backslash and a literal quote; in "a\\" the two give one and the quote closes. A
  // doubled quote inside quotes gives one quote.
  const std::pair<const char*, Args> cases[] = {
      {"p a\\\\b \"c d\" e", {"p", "a\\\\b", "c d", "e"}},
      {"p \"a\\\"b\" c", {"p", "a\"b", "c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
      {"p \"\" x", {"p", "", "x"}},
      {"\"C:\\a dir\\\"x y", {"C:\\a dir\\x", "y"}},  // backslashes in the name are plain
      {"  p\t a ", {"p", "a"}},
      {"", {}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitWindowsCommandLine(line), args) << line;
}

// Checks the round trip, not the quoted text itself. A program path stands first because the first
// piece splits by its own rule, where a backslash cannot escape a quote.
TEST(WindowsCommandLine, QuotingGivesEveryArgumentBack) {
  const Args args = {"C:\\Program Files\\ffmpeg.exe",
                     "-i",
                     "D:\\Clips\\caf\xC3\xA9 and spaces.mov",
                     "",
                     "a\"b",
                     "ends in backslash\\",
                     "two\\\\\"quotes\\\"",
                     "tab\there",
                     "D:\\Out\\clip.dvd(ntsc).vob"};
  const std::string line = JoinWindowsCommandLine(args);
  EXPECT_EQ(SplitWindowsCommandLine(line), args) << line;
  EXPECT_EQ(QuoteWindowsArgument("-vcodec"), "-vcodec");  // plain words stay bare
}

}  // namespace
}  // namespace front
