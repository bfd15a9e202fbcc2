// What a conversion made, read from FFmpeg's console in the forms of 4.1,
// 5.1 and 7, and the line that says what a run that exited 0 did not make.
#include "front/conversion_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace front {
namespace {

// The end of a conversion's console.
const std::string kPictureless51 =
    "[cavs @ 0x55d5b0d3f500] no frame decoded\n"
    "frame=    0 fps=0.0 q=0.0 size=       0kB time=00:00:04.02 bitrate=   0.0kbits/s speed= 579x    \r"
    "frame=    0 fps=0.0 q=0.0 Lsize=     228kB time=00:00:04.02 bitrate= 463.9kbits/s speed= 269x    \n"
    "video:0kB audio:220kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 3.401361%\n";
// The 7 form writes KiB where 5.1 writes kB, and its statistics start after a bracketed output
// name instead of at the start of the line. Both forms must give 0 frames, 0 of video and 220 of
// audio.
const std::string kPictureless7 =
    "frame=    0 fps=0.0 q=0.0 Lsize=     228KiB time=00:00:04.02 bitrate= 463.9kbits/s speed= 269x elapsed=0:00:00.01"
    "    \n"
    "[out#0/dvd @ 0x55d5b0d3f500] video:0KiB audio:220KiB subtitle:0KiB other streams:0KiB global headers:0KiB "
    "muxing overhead: 3.401361%\n";
// The encoder writes one more line after the statistics here, so the figures cannot be taken from
// the last line of the console.
const std::string kWhole41 =
    "frame=   60 fps=0.0 q=-1.0 Lsize=     143kB time=00:00:02.02 bitrate= 579.5kbits/s speed=27.7x    \n"
    "video:123kB audio:17kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 2.225731%\n"
    "[aac @ 0x55c0b99afc00] Qavg: 850.860\n";
// One still frame of black codes into less than a kilobyte.
const std::string kStill51 =
    "frame=    1 fps=0.0 q=2.0 Lsize=      35kB time=00:00:02.00 bitrate= 143.4kbits/s speed=69.5x    \n"
    "video:0kB audio:33kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 3.1%\n";
// The picture is whole (120 frames, 227kB) and the sound is empty (audio:0kB). Whether that is a
// shortfall depends on what was expected, so three cases below read this one text.
const std::string kSoundless51 =
    "[aac @ 0x5631b2d4a2c0] Error while decoding stream #0:1: Invalid data found when processing input\n"
    "frame=  120 fps=0.0 q=2.0 Lsize=     229kB time=00:00:04.00 bitrate= 468.2kbits/s speed=40.1x    \n"
    "video:227kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.6%\n";
// A picture that never decoded, where FFmpeg's filters wait for its first
// frame and give up (5.1, 7).
const std::string kNeverDecoded51 =
    "[mjpeg @ 0x556d6791a040] No JPEG data found in image\n"
    "Error while decoding stream #0:0: Invalid data found when processing input\n"
    "Cannot determine format of input stream 0:0 after EOF\nError marking filters as finished\nConversion failed!\n";
// The stream number stands only in the bracketed prefix (vist#0:0), where the 5.1 text has it in
// the sentence. Neither text has a frame line or statistics, so only the words can tell that no
// picture came.
const std::string kNeverDecoded7 =
    "[vist#0:0/mjpeg @ 0x5c3d7075700] Error submitting packet to decoder: Invalid data found when processing input\n"
    "[vf#0:0 @ 0x5c3d7075a00] No filtered frames for output stream, trying to initialize anyway.\n"
    "Conversion failed!\n";
// A stream FFmpeg has no decoder for, where its listing could not tell
// (5.1, as an FFmpeg built without zlib says it of PNG pictures; 7).
const std::string kNoDecoder51 =
    "Stream mapping:\n  Stream #0:0 -> #0:0 (? (?) -> mpeg4 (native))\n"
    "  Stream #0:1 -> #0:1 (pcm_s16be (native) -> aac (native))\n"
    "Decoder (codec png) not found for input stream #0:0\n";
// Stream #0:1 is the sound of withSound below, so the same wording as for the picture must lead to
// the line about sound.
const std::string kNoSoundDecoder51 = "Decoder (codec aac) not found for input stream #0:1\n";
const std::string kNoDecoder7 =
    "[vist#0:0/png @ 0x5c3d7075700] Decoding requested, but no decoder found for: png\n"
    "Error opening output files: Invalid argument\n";
// A run that ended before its statistics.
const std::string kCut = "frame=   12 fps=0.0 q=2.0 size=      20kB time=00:00:00.40 bitrate= 409.6kbits/s speed=1x \r";

// Gives a finished report of one console text. Byte by byte, each view points at the loop's own
// copy of the character and dangles after that turn, so the report has to copy whatever it keeps
// between calls.
ConversionReport Read(const std::string& text, bool byteByByte) {
  ConversionReport report;
  if (byteByByte) {
    for (char c : text) report.Feed(std::string_view(&c, 1));
  } else {
    report.Feed(text);
  }
  report.End();
  return report;
}

TEST(ConversionReport, ReadsTheLastFrameCountAndTheStatistics) {
  struct Case {
    const char* what;
    std::string text;
    // No value means the console never said, while 0 means FFmpeg reported nothing made. kCut
    // shows the difference: its progress line gives 12 frames, but without statistics both sizes
    // stay empty.
    std::optional<long> frames, video, audio;
  };
  const Case cases[] = {
      {"5.1, no picture decoded", kPictureless51, 0, 0, 220},
      {"7, no picture decoded", kPictureless7, 0, 0, 220},
      {"4.1, whole", kWhole41, 60, 123, 17},
      {"a still", kStill51, 1, 0, 33},
      {"cut short", kCut, 12, std::nullopt, std::nullopt},
      {"nothing", "", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // A pipe can break the text at any byte, even inside a number or a word, so both ways of
    // feeding must give the same figures.
    for (const bool byteByByte : {false, true}) {
      const ConversionReport report = Read(c.text, byteByByte);
      EXPECT_EQ(report.Frames(), c.frames) << c.what;
      EXPECT_EQ(report.VideoKilobytes(), c.video) << c.what;
      EXPECT_EQ(report.AudioKilobytes(), c.audio) << c.what;
    }
  }
}

TEST(Shortfall, NamesThePictureOrSoundARunDidNotMake) {
  const ExpectedOutput withSound{"s.mov", "o.vob", 0, "stream #0:0, cavs (avs2)", "stream #0:1, aac (mp4a)", 4.0, 1};
  ExpectedOutput silent = withSound;
  // The audio index stays 1, so the empty description alone says that no sound is expected.
  silent.audio.clear();
  ExpectedOutput short_ = withSound;
  // With audio:0kB, the 4.0 seconds of withSound give the line about sound, while 0.5 seconds give
  // none.
  short_.movieSeconds = 0.5;
  struct Case {
    const char* what;
    ExpectedOutput expected;
    std::string text;
    int exitCode;
    const char* line;  // nullptr: nothing is missing
  };
  const char* noPicture =
      "s.mov: FFmpeg decoded no picture from its video (stream #0:0, cavs (avs2)): it cannot be converted.";
  const char* noDecoder =
      "s.mov: FFmpeg has no decoder for its video (stream #0:0, cavs (avs2)): nothing was converted.";
  ExpectedOutput otherStream = withSound;
  // Only the index changes and the description still says #0:0. Messages about stream 0:0 must
  // then give no line, which shows that streams are matched by index and not by the description.
  otherStream.videoIndex = 1;
  // A size of 0kB alone does not mean a missing picture: kStill51 has video:0kB but one frame and
  // gives no line, while kPictureless51 has 0 frames and does. Exit codes differ between FFmpeg's
  // forms (1 and 69, 1 and 234) for the same expected line.
  const Case cases[] = {
      {"no picture, exit 0 (5.1)", withSound, kPictureless51, 0, noPicture},
      {"no picture, exit 0 (7)", silent, kPictureless7, 0, noPicture},
      {"no picture, FFmpeg gave up (5.1)", withSound, kNeverDecoded51, 1, noPicture},
      {"no picture, FFmpeg gave up (7)", withSound, kNeverDecoded7, 69, noPicture},
      {"another stream failed to decode: FFmpeg's own lines tell", otherStream, kNeverDecoded51, 1, nullptr},
      {"no sound", withSound, kSoundless51, 0,
       "s.mov: FFmpeg decoded no sound from it (stream #0:1, aac (mp4a)): it cannot be converted."},
      {"no sound taken from the movie (none, or PSP's silence)", silent, kSoundless51, 0, nullptr},
      {"a sound shorter than a second may code into less than a kilobyte", short_, kSoundless51, 0, nullptr},
      {"whole", withSound, kWhole41, 0, nullptr},
      {"a still under less than a kilobyte of picture", withSound, kStill51, 0, nullptr},
      {"cut short: FFmpeg's exit code tells", withSound, kCut, 255, nullptr},
      {"no decoder for the picture (5.1)", withSound, kNoDecoder51, 1, noDecoder},
      {"no decoder for the picture (7)", withSound, kNoDecoder7, 234, noDecoder},
      {"no decoder for the sound (5.1)", withSound, kNoSoundDecoder51, 1,
       "s.mov: FFmpeg has no decoder for its sound (stream #0:1, aac (mp4a)): nothing was converted."},
      {"no decoder for a stream not converted: FFmpeg's own lines tell", otherStream, kNoDecoder51, 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> line = Shortfall(c.expected, Read(c.text, false), c.exitCode);
    // A std::string cannot be made from nullptr, so the cases without a line are compared with
    // nullopt apart. Wrapping the others in a string compares their text and not the pointers.
    if (c.line) {
      EXPECT_EQ(line, std::optional<std::string>(c.line)) << c.what;
    } else {
      EXPECT_EQ(line, std::nullopt) << c.what;
    }
  }
}

}  // namespace
}  // namespace front
