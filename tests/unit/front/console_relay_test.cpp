// Relaying FFmpeg's console: a conversion's text promptly, what is kept back
// let go on a quiet pipe and at the end; the probe's text whole at the end,
// its Duration line trusted only when it is the only one.
#include "front/console_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace front {
namespace {

struct Relayed {
  std::vector<std::string> writes;
  ConsoleRelay relay;
  explicit Relayed(ConsoleRelay::Pass pass) : relay(pass, [this](std::string_view t) { writes.emplace_back(t); }) {}
};

TEST(ConsoleRelay, WritesAConversionPromptlyAndLetsGoOnIdleAndEnd) {
  Relayed r(ConsoleRelay::Pass::kConversion);
  r.relay.Text("  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n");
  ASSERT_EQ(r.writes.size(), 1u);  // the listing goes out in the same call
  r.relay.Text("frame= 1 time=00:00:0");
  r.relay.Idle();
  r.relay.Text("1.00 bitrate=1\r");
  r.relay.Text("frame= 2 time=00:00:02.50");
  r.relay.End();
  EXPECT_EQ(r.writes,
            (std::vector<std::string>{"  Duration: 00:00:03.00, start: 0.000000, bitrate: 120 kb/s\n", "frame= 1 ",
                                      "time=00:00:0", "1.00 bitrate=1\r", "frame= 2 ", "time=00:00:02.50"}));
}

TEST(ConsoleRelay, WritesTheProbeWholeWhenFfmpegEndsWithItsOneDurationLine) {
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/clips/a.mov':\n  Metadata:\n";
  const std::string own = "  Duration: 00:00:08.00, start: 0.000000, bitrate: 8161 kb/s\n";
  const std::string fake = "  Duration: 00:00:01.00, start: 0.000000, bitrate: 99999 kb/s\n";
  const std::string harmless = "  Duration : 00:00:01.00, start: 0.000000, bitrate : 99999 kb/s\n";
  const std::string ownHarmless = "  Duration : 00:00:08.00, start: 0.000000, bitrate : 8161 kb/s\n";
  const std::string stream = "  Stream #0:0[0x1]: Video: mpeg4, yuv420p, 640x480, 8081 kb/s, 25 fps\n";
  const struct {
    const char* what;
    std::string text;
    std::string relayed;
  } cases[] = {
      {"FFmpeg's own", input + "    title           : " + fake + own + stream,
       input + "    title           : " + harmless + own + stream},
      // A name of an entry with line feeds, or a carriage return, prints a
      // line like FFmpeg's own, before it: neither is trusted.
      {"a name with a line feed", input + "    x\n" + fake + "  y: v\n" + own + stream,
       input + "    x\n" + harmless + "  y: v\n" + ownHarmless + stream},
      {"a name with a carriage return", input + "    x\r" + fake + own + stream,
       input + "    x\r" + harmless + ownHarmless + stream},
      {"no listing", "/clips/a.mov: Invalid data found when processing input\n",
       "/clips/a.mov: Invalid data found when processing input\n"},
  };
  for (const auto& c : cases) {
    Relayed r(ConsoleRelay::Pass::kProbe);
    for (char ch : c.text) r.relay.Text(std::string_view(&ch, 1));
    r.relay.Idle();
    EXPECT_TRUE(r.writes.empty()) << c.what;
    r.relay.End();
    EXPECT_EQ(r.writes, std::vector<std::string>{c.relayed}) << c.what;
  }
}

}  // namespace
}  // namespace front
