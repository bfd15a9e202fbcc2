// Relaying FFmpeg's console: promptly, and what is kept back let go on a
// quiet pipe and at the end.
#include "front/console_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace front {
namespace {

TEST(ConsoleRelay, WritesPromptlyAndLetsGoOnIdleAndEnd) {
  std::vector<std::string> writes;
  ConsoleRelay relay([&](std::string_view t) { writes.emplace_back(t); });
  relay.Text("  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n");
  ASSERT_EQ(writes.size(), 1u);  // probe text goes out in the same call
  relay.Text("frame= 1 time=00:00:0");
  relay.Idle();
  relay.Text("1.00 bitrate=1\r");
  relay.Text("frame= 2 time=00:00:02.50");
  relay.End();
  EXPECT_EQ(writes,
            (std::vector<std::string>{"  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n", "frame= 1 ",
                                      "time=00:00:0", "1.00 bitrate=1\r", "frame= 2 ", "time=00:00:02.50"}));
}

}  // namespace
}  // namespace front
