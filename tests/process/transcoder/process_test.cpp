// The transcoder process and its pipe, against the scripted transcoder run as
// a real process.
#include "transcoder/process.h"

#include <gtest/gtest.h>

#include <string>

#include "process_support.h"
#include "scripted_record.h"

using namespace proctest;

namespace {

class ProcessTest : public ::testing::Test {
 protected:
  std::unique_ptr<transcoder::TTranscoderProcess> Start(const std::string& script) {
    return StartScripted(*launcher, folder, script);
  }
  // Waits for the end of a pass without reading its pipe.
  static bool Ended(transcoder::TTranscoderProcess& p) {
    return WaitUntil([&] { return !p.Status().running; });
  }

  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  TempFolder folder;
};

// 0123456789 repeated, with a line feed every 50 characters: order shows.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i % 50 == 49) ? '\n' : static_cast<char>('0' + i % 10);
  return s;
}

std::string RawCommand(const std::string& bytes) {
  std::string escaped;
  for (char c : bytes) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "raw " + escaped + "\n";
}

TEST_F(ProcessTest, NothingWaitingGivesNothingAndDoesNotWait) {
  auto p = Start("hang\n");
  ASSERT_TRUE(p);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p->ReadPipeText(4096), u"");
  EXPECT_TRUE(p->Status().running);
  EXPECT_EQ(p->Status().exitCode, std::nullopt);
  p->End();
  ASSERT_TRUE(Ended(*p));
  EXPECT_EQ(p->Status().exitCode, 0);
  EXPECT_EQ(p->ReadPipeText(4096), u"");
}

// What waits arrives whole, in order, in one call, even once the tool has
// ended; the call after it finds nothing.
TEST_F(ProcessTest, WaitingBytesArriveWholeInOneCall) {
  for (size_t size : {size_t{100}, size_t{4096}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    auto p = Start(RawCommand(bytes) + "exit 0\n");
    ASSERT_TRUE(p);
    ASSERT_TRUE(Ended(*p));
    EXPECT_EQ(p->ReadPipeText(4096), Utf8ToUtf16(bytes));
    EXPECT_EQ(p->ReadPipeText(4096), u"");
  }
}

// More than one chunk: all of it, in order. (How much can wait at once is the
// pipe's size: a Windows pipe of the default size holds 4096 bytes, so there
// the tool waits until it has been read.)
TEST_F(ProcessTest, SeveralChunksArriveWholeAndInOrder) {
  for (size_t size : {size_t{5000}, size_t{60000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    auto p = Start(RawCommand(bytes) + "exit 0\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(DrainUntilEnded(*p), Utf8ToUtf16(bytes));
  }
}

TEST_F(ProcessTest, ZeroByteEndsItsChunksText) {
  struct Case {
    const char* raw;
    uint32_t chunk;
    std::u16string text;
  } cases[] = {
      {"abc\\0def\\n", 4096, u"abc"},
      {"ab\\0cdefg", 4, u"abdefg"},  // chunks "ab\0c" and "defg"
      {"\\0abcdefg", 4, u"defg"},    // chunks "\0abc" and "defg"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    auto p = Start(std::string("raw ") + c.raw + "\nexit 0\n");
    ASSERT_TRUE(p);
    ASSERT_TRUE(Ended(*p));
    EXPECT_EQ(p->ReadPipeText(c.chunk), c.text);
  }
}

// Text outside ASCII, written in the console code page (OEM on Windows,
// UTF-8 elsewhere), arrives as the same letters, also where a chunk boundary
// falls inside a letter's bytes.
TEST_F(ProcessTest, LettersOutsideAsciiArriveAsThoseLetters) {
  const std::string filler(4095, 'a');
  auto p = Start("text Grüße ä ö ü é\\n\ntext " + filler + "ä€\\n\nexit 0\n");
  ASSERT_TRUE(p);
  std::u16string expected = u"Grüße ä ö ü é\n" + Utf8ToUtf16(filler) + u"ä";
  // The euro sign has no place in every OEM code page.
  const std::u16string text = DrainUntilEnded(*p);
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);
}

// A marker split across two writes arrives in order, in one call or two.
TEST_F(ProcessTest, SplitWritesArriveInOrder) {
  auto p = Start("text Dura\nsleep 300\ntext tion: 00:00:10.00, start\nexit 0\n");
  ASSERT_TRUE(p);
  EXPECT_EQ(DrainUntilEnded(*p), u"Duration: 00:00:10.00, start");
}

// Standard input is a pipe that stays open and never receives anything.
TEST_F(ProcessTest, StandardInputStaysOpenAndSilent) {
  auto p = Start("stdin-check 500\nexit 0\n");
  ASSERT_TRUE(p);
  EXPECT_EQ(DrainUntilEnded(*p), u"stdin silent\n");
}

TEST_F(ProcessTest, ExitCodeIsReadOnceEnded) {
  for (int code : {0, 1, 3}) {
    auto p = Start("exit " + std::to_string(code) + "\n");
    ASSERT_TRUE(p);
    ASSERT_TRUE(Ended(*p));
    EXPECT_EQ(p->Status().exitCode, code);
    p->End();  // after its end: no effect
    EXPECT_EQ(p->Status().exitCode, code);
    EXPECT_FALSE(p->Status().running);
  }
}

TEST_F(ProcessTest, StartThatCannotRunGivesNothing) {
  EXPECT_EQ(launcher->Start(transcoder::TCommandLine{}), nullptr);
  const std::u16string missing = U16(folder / "no-such-tool");
  EXPECT_EQ(launcher->Start(MakeCommand({missing, u"-i", u"x.mov"})), nullptr);
  // A folder is no program either.
  EXPECT_EQ(launcher->Start(MakeCommand({U16(folder.Path()), u"-i", u"x.mov"})), nullptr);
}

// Every piece of the command reaches the tool as it was built: on POSIX each
// argument whole, whatever it holds; on Windows the one command line.
TEST_F(ProcessTest, CommandReachesTheToolUnchanged) {
  const fs::path record = folder / "record.txt";
  SetEnvironment("FW_SCRIPTED_RECORD", record.u8string());
  const transcoder::TCommandLine command =
      MakeCommand({U16(ScriptedTranscoder()), u"-i", U16(folder / "my clip ä; $(x) 'q'.mov"), u"-y", u"-b", u"1200k",
                   U16(folder / "out.mp4")});
  auto p = launcher->Start(command);
  SetEnvironment("FW_SCRIPTED_RECORD", "");
  ASSERT_TRUE(p);
  DrainUntilEnded(*p);
  const auto records = scripted::ReadRecords(record.u8string());
  ASSERT_EQ(records.size(), 1u);
  std::vector<std::u16string> seen;
  for (const std::string& item : records[0]) seen.push_back(Utf8ToUtf16(item));
  if (seen.size() == 1)
    EXPECT_EQ(seen[0], command.text);  // Windows
  else
    EXPECT_EQ(seen, command.args);
}

TEST_F(ProcessTest, EndingATranscoderEndsWhatItStarted) {
  const fs::path pidFile = folder / "child.pid";
  auto p = Start("child " + pidFile.u8string() + "\ntext started\\n\nhang\n");
  ASSERT_TRUE(p);
  const unsigned long child = WaitForChildId(pidFile);
  ASSERT_NE(child, 0u);
  EXPECT_FALSE(ProcessGone(child));
  EXPECT_TRUE(p->Status().running);
  p->End();
  ASSERT_TRUE(Ended(*p));
  EXPECT_EQ(p->Status().exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(child); }));
}

// A pass that is dropped (the next pass starts, or the window goes) ends what
// its tool left running, even after the tool itself has ended.
TEST_F(ProcessTest, DroppingAPassEndsWhatItsToolLeftRunning) {
  const fs::path pidFile = folder / "child.pid";
  auto p = Start("child " + pidFile.u8string() + "\nexit 0\n");
  ASSERT_TRUE(p);
  const unsigned long child = WaitForChildId(pidFile);
  ASSERT_NE(child, 0u);
  ASSERT_TRUE(Ended(*p));
  EXPECT_FALSE(ProcessGone(child));
  p.reset();
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(child); }));
}

// A tool that writes far more than the pipe holds is read to its end; the
// pass ends and nothing is lost.
TEST_F(ProcessTest, FloodingToolIsReadToItsEnd) {
  const size_t bytes = 8u << 20;
  auto p = Start("flood " + std::to_string(bytes) + "\ntext END\nexit 0\n");
  ASSERT_TRUE(p);
  std::u16string all;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  for (;;) {
    const bool ended = !p->Status().running;
    const std::u16string text = p->ReadPipeText(4096);
    all += text;
    if (text.empty() && ended) break;
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "after " << all.size() << " characters";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(all.size(), bytes + 3);
  EXPECT_EQ(all.substr(all.size() - 3), u"END");
  EXPECT_EQ(p->Status().exitCode, 0);
}

// Passes released one after another leave no descriptor or handle behind.
TEST_F(ProcessTest, TwoHundredPassesLeakNothing) {
  const fs::path scriptFile = folder / "short.txt";
  WriteFile(scriptFile, "text hello\\n\nexit 0\n");
  const transcoder::TCommandLine command = MakeCommand({U16(ScriptedTranscoder()), u"--script", U16(scriptFile)});
  auto run = [&](int i) {
    auto p = launcher->Start(command);
    ASSERT_TRUE(p) << "pass " << i << " did not start, " << LastSystemError();
    EXPECT_EQ(DrainUntilEnded(*p), u"hello\n");
  };
  run(0);  // first use may open what stays open (libraries, the wine server)
  const long before = OpenHandleCount();
  for (int i = 1; i <= 200; ++i) run(i);
  EXPECT_EQ(OpenHandleCount(), before);
}

}  // namespace
