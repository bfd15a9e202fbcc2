// The program killed outright while its tool runs (SIGKILL, TerminateProcess
// from a task manager): nothing of its job may keep running. The tool here is
// the quiet kind that would never notice on its own: it writes nothing and
// waits for ever, so no broken pipe can end it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "process_support.h"

using namespace proctest;

namespace {

TEST(KilledProgram, TakesItsQuietToolWithIt) {
  TempFolder folder;
  const fs::path toolPid = folder / "tool.pid";
  const fs::path childPid = folder / "child.pid";
  const fs::path script = folder / "script.txt";
  WriteFile(script, "pid " + toolPid.u8string() + "\nchild " + childPid.u8string() + "\nhang\n");

  const unsigned long holder =
      StartProgram(ToolHolder(), {ScriptedTranscoder().u8string(), "--script", script.u8string()});
  ASSERT_NE(holder, 0u);
  unsigned long tool = 0, child = 0;
  // Whatever stops the test early, nothing it started keeps running (the
  // tool hangs for ever by design).
  const std::shared_ptr<void> endAll(nullptr, [&](void*) {
    for (unsigned long pid : {holder, tool, child}) {
      if (pid != 0 && !ProcessGone(pid)) KillOutright(pid);
    }
  });
  tool = WaitForChildId(toolPid);
  child = WaitForChildId(childPid);
  ASSERT_NE(tool, 0u);
  ASSERT_NE(child, 0u);
  EXPECT_FALSE(ProcessGone(tool));

  KillOutright(holder);
  const auto killed = std::chrono::steady_clock::now();
  // The tool never ends on its own: that it ends at all is the program's
  // doing. How soon is a figure, not a limit (a busy machine is slower).
  const bool toolGone = WaitUntil([&] { return ProcessGone(tool); }, std::chrono::seconds(30));
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  EXPECT_TRUE(toolGone) << "the tool outlived the program";
  std::printf("the tool ended %lld ms after the program\n", static_cast<long long>(after.count()));
  // What the tool started is the tool's to end (the real front kills its
  // FFmpeg with it); a stand-in left behind is ended on the way out.
}

}  // namespace
