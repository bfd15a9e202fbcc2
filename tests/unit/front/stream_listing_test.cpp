// Reading FFmpeg's listing of a source's streams, in the forms of FFmpeg 4.1
// to 7, whole and as a pipe may split it.
#include "front/stream_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace front {
namespace {

// Stream listings as FFmpeg 4.1 and 6.0 print them for a movie with and
// without sound, and for a file that is no movie.
TEST(StreamListing, TellsAMovieWithoutSound) {
  // The file name and a comment value each hold the words of an audio stream's line. A reader that
  // looked for "Stream #0:" and "Audio:" anywhere would find sound under this header, and the
  // cases below that expect none would fail.
  const std::string header =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Z:\\clips\\Stream #0:1: Audio: x.mov':\n"
      "  Metadata:\n"
      "    major_brand     : qt  \n"
      "    comment         : first line\n"
      "                    : Stream #0:2(eng): Audio: aac\n"
      "  Duration: 00:00:02.00, start: 0.000000, bitrate: 614 kb/s\n";
  // FFmpeg 4.1 indents its stream lines by four spaces and prints no id in brackets after the
  // stream number, where the 6.0 line below has two spaces and [0x1]. Both forms must be taken as
  // a stream's own line.
  const std::string video41 =
      "    Stream #0:0(und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 321x241 [SAR 1:1 DAR "
      "321:241], 600 kb/s, 29.97 fps, 29.97 tbr, 30k tbn, 30k tbc (default)\n";
  // This line ends in CR LF while the header before it ends its lines in a bare LF, so the cases
  // built with it mix both line ends in one text.
  const std::string video60 =
      "  Stream #0:0[0x1](und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), "
      "320x240, 60 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\r\n";
  const std::string audio41 =
      "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 2 kb/s (default)\n";
  // Nothing follows the channel layout here, neither a sample format nor a bit rate. The line must
  // still count as a sound track, or the 6.0 movie with sound would look silent.
  const std::string audio60 = "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 22050 Hz, mono\n";
  const std::string noOutput = "At least one output file must be specified\n";
  // The flag is true only for a listing with a picture and no sound. False therefore stands for
  // two situations: a movie with sound, and a text that lists no movie, such as the notes.mov
  // error.
  const std::pair<std::string, bool> cases[] = {
      {header + video41 + audio41 + noOutput, false},
      {header + video60 + audio60 + noOutput, false},
      {header + video41 + noOutput, true},
      {header + video60 + noOutput, true},
      // The last line without its line feed.
      {header + video41, true},
      {header + video41 + "    Stream #0:1: Audio: pcm_s16le", false},
      {"Z:\\clips\\notes.mov: Invalid data found when processing input\n", false},
      {"", false},
  };
  for (const auto& [text, withoutSound] : cases) {
    // Whole, and one byte at a time as a pipe may hand it over.
    StreamListing whole;
    whole.Feed(text);
    // End() has to take in a last line that got no line feed. In the case that stops at "Audio:
    // pcm_s16le" that unfinished line is the sole sign of sound, so dropping it would give true
    // instead of false.
    whole.End();
    StreamListing bytes;
    // The view points at the loop's own copy of one character, which is gone at the next turn. The
    // listing has to keep the text of an unfinished line itself between calls of Feed.
    for (char c : text) bytes.Feed(std::string_view(&c, 1));
    bytes.End();
    for (const StreamListing* listing : {&whole, &bytes}) {
      // The picture is tested first, so a text without a movie gives false even though its list of
      // sound tracks is empty too.
      EXPECT_EQ(listing->Movie().video && listing->Movie().audio.empty(), withoutSound) << text;
    }
  }
}

// The first video stream's picture, as FFmpeg 4.1, 5.1, 6 and 7 list it.
TEST(StreamListing, ReadsThePicturesSizeAspectAndRotation) {
  // The file name holds a size and a pixel aspect in the very form of a stream's line. No case
  // expects 1280x720 or 9, so reading them from the name would show as a failure.
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Z:\\clips\\1280x720 [SAR 9:1].mov':\n";
  const std::string audio = "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo\n";
  struct Case {
    const char* what;
    std::string listing;
    int width, height;
    const char* sar;  // as RationalText writes it; "0": not given
    double rotation;
  };
  // Tags such as 0x31637661 have the shape of a size, 0 by 31637661, and RGB[24] puts a bracket
  // ahead of the real size; the expected sizes come from behind them. In the first case the rotate
  // tag says 270 and the side data 90.00, and 90 is expected: the tag is metadata and does not
  // count. In the last two cases the attached picture is passed over wherever it stands, along
  // with the -90.00 degrees listed under it.
  const Case cases[] = {
      {"4.1, rotated, with the rotate tag as well",
       input +
           "    Stream #0:0(und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 "
           "DAR 16:9], 56 kb/s, 25 fps, 25 tbr, 12800 tbn, 50 tbc (default)\n"
           "    Metadata:\n      rotate          : 270\n      handler_name    : VideoHandler\n"
           "    Side data:\n      displaymatrix: rotation of 90.00 degrees\n" +
           audio,
       1920, 1080, "1", 90},
      {"5.1, anamorphic, pixel format with details",
       input +
           "  Stream #0:0[0x1](eng): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p(tv, bt709, "
           "progressive), 720x480 [SAR 32:27 DAR 16:9], 122 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n" +
           audio,
       720, 480, "32/27", 0},
      {"6, upright phone",
       input +
           "  Stream #0:0[0x1](und): Video: hevc (Main) (hvc1 / 0x31637668), yuv420p(tv, bt709), 1920x1080 [SAR 1:1 "
           "DAR 16:9], 29.97 fps, 30 tbr (default)\r\n"
           "    Metadata:\r\n      title           : displaymatrix: rotation of 45.00 degrees\r\n"
           "    Side data:\r\n      displaymatrix: rotation of -90.00 degrees\r\n",
       1920, 1080, "1", -90},
      {"7, side data in its own words, pixel aspect apart",
       input +
           "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
           "1080x1920, 9734 kb/s, SAR 1:1 DAR 9:16, 29.97 fps, 29.97 tbr, 600 tbn (default)\n"
           "      Side data:\n        Display Matrix: rotation of -180.00 degrees\n" +
           audio,
       1080, 1920, "1", -180},
      {"no pixel aspect given, and rotation of another stream is not this one's",
       input + "  Stream #0:0: Video: rawvideo (RGB[24] / 0x18424752), rgb24, 8x1, 5 fps\n" +
           "  Stream #0:1: Video: png, rgb24(pc), 600x600 [SAR 1:1 DAR 1:1], 90k tbn (attached pic)\n"
           "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n",
       8, 1, "0", 0},
      {"a cover picture first, then the movie",
       input +
           "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc), 500x500 [SAR 1:1 DAR 1:1], 90k tbn (attached pic)\n" +
           "  Stream #0:1: Video: h264 (High), yuv420p, 640x360 [SAR 4:3 DAR 64:27], 25 fps\n",
       640, 360, "4/3", 0},
  };
  for (const Case& c : cases) {
    // Reading in single bytes puts a break inside every number and word, so a size such as
    // 1920x1080 never arrives in one piece. Both ways must give the same picture.
    for (const bool byteByByte : {false, true}) {
      StreamListing listing;
      if (byteByByte) {
        for (char ch : c.listing) listing.Feed(std::string_view(&ch, 1));
      } else {
        listing.Feed(c.listing);
      }
      listing.End();
      // The trace names the case in the failures below it. It has to be set anew in each round, as
      // it ends with the enclosing block.
      SCOPED_TRACE(c.what);
      const std::optional<SourceVideo>& picture = listing.Movie().video;
      // The checks below dereference the picture, so its absence must end the test here. ASSERT
      // leaves the whole test function, which means the cases after a failing one do not run.
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->width, c.width);
      EXPECT_EQ(picture->height, c.height);
      // Comparing the text keeps the fraction exact: 32:27 gives "32/27", and 1:1 gives "1"
      // without a denominator.
      EXPECT_EQ(RationalText(picture->sar), c.sar);
      EXPECT_DOUBLE_EQ(picture->rotation, c.rotation);
      EXPECT_FALSE(listing.WithoutPicture());
    }
  }
}

// What the first video stream's line and side data say of its colour,
// fields and rate, in the forms of FFmpeg 4.1, 5.1 and 7.
TEST(StreamListing, ReadsColourFieldsAndRate) {
  struct Case {
    const char* what;
    std::string listing;
    const char* codec;
    // A triple in the pixel format's parentheses is read in the order matrix, primaries, transfer:
    // bt2020nc/bt2020/arib-std-b67 fills these three fields from left to right. A single name such
    // as bt709 stands for all three.
    const char* matrix;
    const char* primaries;
    const char* transfer;
    // Full range comes either from "pc" in the parentheses or from a yuvj format name alone, as in
    // the yuvj420p case, which has no parentheses. The rgb flag follows from the format's name,
    // here argb.
    bool fullRange, rgb;
    // The depth comes from the format's name, so yuv420p10le gives 10 and plain yuv420p gives 8. A
    // "bpc" note overrides the name: yuvj422p(10 bpc, ...) gives 10.
    int bitDepth;
    // Progressive is also the answer when the line says nothing of fields. The "coded first"
    // wordings count by their first word: "bottom coded first (swapped)" is bottom first, and its
    // inner parentheses must not end the format's details early.
    FieldOrder fields;
    const char* frameRate;  // exact, as RationalText writes it
    // Both stay 0 unless the side data gives them. In the HDR10 case MaxCLL=1500 and
    // max_luminance=4000.000000 are taken, while MaxFALL and min_luminance next to them are not.
    double contentLight, masteringPeak;
    // This is the number after "profile:", 0 without a Dolby Vision record. The phone's record
    // gives 8, not the 4 of its compatibility id.
    int dolbyVision;
  };
  // Short names keep the rows of the table below readable.
  const FieldOrder p = FieldOrder::kProgressive, tff = FieldOrder::kTopFirst, bff = FieldOrder::kBottomFirst;
  // FFmpeg lists rates rounded to two decimals, and the expected values are the exact NTSC
  // fractions behind them: 30000/1001 is 29.970 and is listed as 29.97, 24000/1001 is 23.976 and
  // is listed as 23.98. Whole rates stay whole. The rate is the one before "fps": the first case
  // also lists 59.94 tbc, which would give 60000/1001 if it were taken.
  const Case cases[] = {
      {"nothing said (4.1)",
       "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], 5000 "
       "kb/s, 29.97 fps, 29.97 tbr, 30k tbn, 59.94 tbc (default)\n",
       "h264", "", "", "", false, false, 8, p, "30000/1001", 0, 0, 0},
      {"one name for all three, progressive",
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
       "1920x1080, 25 fps, 25 tbr, 12800 tbn (default)\n",
       "h264", "bt709", "bt709", "bt709", false, false, 8, p, "25", 0, 0, 0},
      {"phone HLG, with Dolby Vision 8.4 (7)",
       "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, "
       "bt2020nc/bt2020/arib-std-b67), 3840x2160, 43129 kb/s, 59.94 fps, 59.94 tbr, 600 tbn (default)\n"
       "      Side data:\n        DOVI configuration record: version: 1.0, profile: 8, level: 9, rpu flag: 1, el "
       "flag: 0, bl flag: 1, compatibility id: 4\n        Display Matrix: rotation of -90.00 degrees\n",
       "hevc", "bt2020nc", "bt2020", "arib-std-b67", false, false, 10, p, "60000/1001", 0, 0, 8},
      {"HDR10 with its light levels in the container (5.1)",
       "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, "
       "bt2020nc/bt2020/smpte2084, progressive), 3840x2160 [SAR 1:1 DAR 16:9], 23.98 fps, 23.98 tbr, 24k tbn\n"
       "    Side data:\n      Mastering Display Metadata, has_primaries:1 has_luminance:1 r(0.6800,0.3200) "
       "g(0.2650,0.6900) b(0.1500 0.0600) wp(0.3127, 0.3290) min_luminance=0.005000, max_luminance=4000.000000\n"
       "      Content Light Level Metadata, MaxCLL=1500, MaxFALL=400\n",
       "hevc", "bt2020nc", "bt2020", "smpte2084", false, false, 10, p, "24000/1001", 1500, 4000, 0},
      {"full range, some tags unknown, fewer bits than the format holds",
       "  Stream #0:0: Video: h264 (High 4:2:2), yuvj422p(10 bpc, pc, bt470bg/unknown/unknown), 1280x720, 50 fps\n",
       "h264", "bt470bg", "", "", true, false, 10, p, "50", 0, 0, 0},
      {"a yuvj format says full range by itself",
       "  Stream #0:0: Video: mjpeg (Baseline) (jpeg / 0x6765706A), yuvj420p, 640x480, 30 fps\n", "mjpeg", "", "", "",
       true, false, 8, p, "30", 0, 0, 0},
      {"RGB", "  Stream #0:0: Video: qtrle (rle  / 0x20656C72), argb, 1920x1080, 24 fps\n", "qtrle", "", "", "", false,
       true, 8, p, "24", 0, 0, 0},
      {"interlaced camcorder",
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, top first), 1920x1080 "
       "[SAR 1:1 DAR 16:9], 25 fps\n",
       "h264", "bt709", "bt709", "bt709", false, false, 8, tff, "25", 0, 0, 0},
      {"DV with QuickTime's field atom (interleaved, bottom first)",
       "  Stream #0:0[0x1]: Video: dvvideo (dvc  / 0x20637664), yuv411p(bottom coded first (swapped)), 720x480 [SAR "
       "8:9 DAR 4:3], 28771 kb/s, SAR 10:11 DAR 15:11, 29.97 fps\n",
       "dvvideo", "", "", "", false, false, 8, bff, "30000/1001", 0, 0, 0},
      {"interleaved top first",
       "  Stream #0:0: Video: prores (HQ) (apch / 0x68637061), yuv422p10le(top coded first (swapped)), 1920x1080, "
       "29.97 fps\n",
       "prores", "", "", "", false, false, 10, tff, "30000/1001", 0, 0, 0},
      {"bottom first said plainly",
       "  Stream #0:0: Video: dvvideo, yuv420p(bottom first), 720x576 [SAR 16:15 DAR 4:3], 25 fps\n", "dvvideo", "", "",
       "", false, false, 8, bff, "25", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamListing listing;
    listing.Feed(c.listing);
    listing.End();
    const std::optional<SourceVideo>& picture = listing.Movie().video;
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->codec, c.codec);
    EXPECT_EQ(picture->colour.matrix, c.matrix);
    EXPECT_EQ(picture->colour.primaries, c.primaries);
    EXPECT_EQ(picture->colour.transfer, c.transfer);
    EXPECT_EQ(picture->colour.fullRange, c.fullRange);
    EXPECT_EQ(picture->colour.rgb, c.rgb);
    EXPECT_EQ(picture->colour.bitDepth, c.bitDepth);
    EXPECT_EQ(picture->fields, c.fields);
    EXPECT_EQ(RationalText(picture->frameRate), c.frameRate);
    EXPECT_DOUBLE_EQ(picture->colour.contentLightMax, c.contentLight);
    EXPECT_DOUBLE_EQ(picture->colour.masteringPeak, c.masteringPeak);
    EXPECT_EQ(picture->colour.dolbyVisionProfile, c.dolbyVision);
  }
}

// A movie's metadata, its names and values, may hold any text: lines shaped
// like a stream's, its side data and the sound's. FFmpeg prints them under a
// "Metadata:" line, deeper than it, and they are never read: the listing reads
// the same as the twin movie's without them, in the forms of FFmpeg 4.1, 5.1
// and 7, with either line end, whole and byte by byte.
TEST(StreamListing, TakesOnlyFfmpegsOwnLinesWhateverTheMetadataHolds) {
  // Builds a metadata block whose values, continuation lines and entry names all imitate FFmpeg's
  // own lines. The indent is that of the "Metadata:" line, and everything under it is at least two
  // spaces deeper. That depth is the rule that marks a line as metadata, whatever its words.
  auto hostile = [](const std::string& indent) {
    const std::string value = indent + "  title           : ";
    // A further line of a value has no name, just the colon after the padding. The imitations
    // behind the colon carry their own indentation as well, so cutting the line at the colon would
    // leave a convincing stream line.
    const std::string more = indent + "                  : ";
    // A hostile name has nothing before it but its indentation. With the container's indent of two
    // it stands at four spaces, exactly where FFmpeg 4.1 puts its real stream lines, so the depth
    // of a line alone does not tell them apart; the "Metadata:" line above it must be remembered.
    const std::string name = indent + "  ";
    return indent + "Metadata:\n" + value +
           "Stream #0:0: Video: h264, yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, top first), 1920x1080 [SAR 1:1 "
           "DAR 16:9], 59.94 fps\n" +
           more + "  Stream #0:1: Audio: aac, 48000 Hz\n" + more + "    Side data:\n" + more +
           "      displaymatrix: rotation of -45.00 degrees\n" + name +
           "Stream #0:0: Video: hevc, yuv420p10le(tv, bt2020nc/bt2020/smpte2084), 3840x2160, 50 fps: x\n" + name +
           "Stream #0:1: Audio: aac, 48000 Hz: x\n" + name + "Side data:      : x\n" + name +
           "displaymatrix: rotation of 180.00 degrees: x\n" + name +
           "Mastering Display Metadata, has_primaries:1 has_luminance:1 min_luminance=0.005000, "
           "max_luminance=4000.000000: x\n";
  };
  // The harmless twin puts a block in the same places with the same indentation. Two listings
  // built with hostile and plain thus differ in nothing but what the blocks hold.
  auto plain = [](const std::string& indent) {
    return indent + "Metadata:\n" + indent + "  handler_name    : VideoHandler\n";
  };
  using Block = std::string (*)(const std::string&);
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/clips/a.mov':\n";
  const std::string duration = "  Duration: 00:00:08.00, start: 0.000000, bitrate: 8161 kb/s\n";
  // The line starts without indentation or stream number because each form below adds its own. Its
  // bt709, 8 bits and 640x480 all differ from what the hostile block offers, so a value taken from
  // there would be noticed.
  const std::string video =
      "Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p(tv, bt709), 640x480 [SAR 1:1 "
      "DAR 4:3], 8081 kb/s, 25 fps\n";
  const std::string audio = "Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\n";
  // One FFmpeg generation's layout, as a function that puts the shared lines together. It is a
  // plain function pointer, to which a lambda converts only if it captures nothing; that is why
  // the lines come in as parameters.
  struct Form {
    const char* name;
    std::string (*listing)(Block meta, const std::string& input, const std::string& duration, const std::string& video,
                           const std::string& audio, bool sound);
  };
  const Form forms[] = {
      {"4.1",
       [](Block meta, const std::string& in, const std::string& d, const std::string& v, const std::string& a,
          bool sound) {
         // The block is put after the input, the chapter, the picture and the sound, as metadata
         // may follow each of them. "Side data:" stands as deep as the stream's "Metadata:" line,
         // four spaces, and so ends the block: the rotation of 90 under it is real and must be
         // read after the false ones were passed over.
         return in + meta("  ") + d + "    Chapter #0.0: start 0.000000, end 4.000000\n" + meta("    ") +
                "    Stream #0:0(und): " + v + meta("    ") + "    Side data:\n" +
                "      displaymatrix: rotation of 90.00 degrees\n" +
                (sound ? "    Stream #0:1(und): " + a + meta("    ") : "");
       }},
      {"5.1",
       [](Block meta, const std::string& in, const std::string& d, const std::string& v, const std::string& a,
          bool sound) {
         // Here a chapter's metadata sits at six spaces but a stream's at four, so the reader
         // cannot rely on one fixed depth for the block. It has to compare with the "Metadata:"
         // line it saw last.
         return in + meta("  ") + d + "  Chapters:\n    Chapter #0:0: start 0.000000, end 4.000000\n" + meta("      ") +
                "  Stream #0:0[0x1]: " + v + meta("    ") + "    Side data:\n" +
                "      displaymatrix: rotation of 90.00 degrees\n" +
                (sound ? "  Stream #0:1[0x2]: " + a + meta("    ") : "");
       }},
      {"7",
       [](Block meta, const std::string& in, const std::string& d, const std::string& v, const std::string& a,
          bool sound) {
         // A stream's metadata and side data both move to six spaces in this form, and the
         // rotation is called "Display Matrix". The hostile names in that block stand at eight
         // spaces, level with the real rotation line.
         return in + meta("  ") + d + "  Stream #0:0[0x1](und): " + v + meta("      ") + "      Side data:\n" +
                "        Display Matrix: rotation of 90.00 degrees\n" +
                (sound ? "  Stream #0:1[0x2](und): " + a + meta("      ") : "");
       }},
  };
  // Reads one text to its end and hands back the finished listing, so that twin and movie go
  // through exactly the same steps.
  auto read = [](const std::string& text, bool byteByByte) {
    StreamListing listing;
    if (byteByByte) {
      for (char c : text) listing.Feed(std::string_view(&c, 1));
    } else {
      listing.Feed(text);
    }
    listing.End();
    return listing;
  };
  for (const Form& form : forms) {
    for (const bool sound : {true, false}) {
      for (const char* lineEnd : {"\n", "\r\n"}) {
        // Three forms, with and without sound, two line ends and two ways of feeding make 24
        // rounds, each comparing one hostile movie with its twin.
        for (const bool byteByByte : {false, true}) {
          SCOPED_TRACE(std::string(form.name) + (sound ? ", with sound" : ", without sound") +
                       (lineEnd[0] == '\r' ? ", CR LF" : "") + (byteByByte ? ", byte by byte" : ""));
          // Turns the line ends of a text to the ones under test. For CR LF it puts a carriage
          // return before the line feed it found: in "a\nb" the line feed moves from position 1 to
          // 2, and the position moves with it. For a bare LF the text comes back unchanged.
          auto ends = [&](std::string text) {
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
              if (lineEnd[0] == '\r') text.insert(at++, "\r");
            }
            return text;
          };
          const StreamListing twin = read(ends(form.listing(plain, input, duration, video, audio, sound)), byteByByte);
          const StreamListing movie =
              read(ends(form.listing(hostile, input, duration, video, audio, sound)), byteByByte);
          // Both pictures are dereferenced below, so either one missing has to stop the test
          // first.
          ASSERT_TRUE(twin.Movie().video.has_value());
          ASSERT_TRUE(movie.Movie().video.has_value());
          const SourceVideo& t = *twin.Movie().video;
          const SourceVideo& m = *movie.Movie().video;
          // The fields are compared as one tuple, so a failure tells that the group differs; the
          // trace above tells in which round.
          EXPECT_EQ(std::tie(m.width, m.height, m.sar, m.codec, m.tag, m.decoder),
                    std::tie(t.width, t.height, t.sar, t.codec, t.tag, t.decoder));
          // The rotation is checked against the number and not only against the twin. If both
          // listings lost it, they would still agree; and the hostile block offers -45 and 180 in
          // its place.
          EXPECT_EQ(m.rotation, 90);
          EXPECT_EQ(t.rotation, 90);
          EXPECT_EQ(std::tie(m.colour.matrix, m.colour.primaries, m.colour.transfer, m.colour.bitDepth),
                    std::tie(t.colour.matrix, t.colour.primaries, t.colour.transfer, t.colour.bitDepth));
          // The twin has no mastering data and the sole max_luminance in the movie, 4000, is an
          // entry's name, so anything but 0 was read from metadata.
          EXPECT_EQ(m.colour.masteringPeak, 0);
          EXPECT_EQ(m.fields, t.fields);
          EXPECT_EQ(m.frameRate, t.frameRate);
          EXPECT_EQ(movie.Movie().duration, twin.Movie().duration);
          // The hostile blocks hold several stream lines of their own. None of them may change
          // what is recorded of the movie's streams.
          EXPECT_EQ(movie.Movie().streams, twin.Movie().streams);
          // Each hostile block names a sound stream, so in the rounds without sound one line
          // wrongly taken from it would make this list non-empty.
          EXPECT_EQ(movie.Movie().audio.empty(), !sound);
          EXPECT_EQ(twin.Movie().audio.empty(), !sound);
        }
      }
    }
  }
}

// A source counts as without picture when it lists streams and none of them is a movie's picture.
// A cover picture does not count as one, nor does a lone data stream, so both give true. A text
// that lists no streams gives false, which leaves the explanation to FFmpeg's error. The last part
// keeps apart a picture that is listed but has no usable size: it is present, with width 0.
TEST(StreamListing, TellsASourceWithoutPicture) {
  const std::string input = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'song.mov':\n";
  const std::pair<std::string, bool> cases[] = {
      {input + "  Stream #0:0[0x1]: Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 70 kb/s\n", true},
      // Sound with its cover picture is still no movie.
      {input + "  Stream #0:0: Audio: aac, 44100 Hz\n  Stream #0:1: Video: png, rgb24, 600x600 (attached pic)\n", true},
      {input + "  Stream #0:0: Data: none (tmcd / 0x64636D74)\n", true},
      {input + "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\n", false},
      // A file FFmpeg cannot read lists nothing; its own error says why.
      {"song.mov: Invalid data found when processing input\n", false},
      {"", false},
  };
  for (const auto& [text, without] : cases) {
    StreamListing listing;
    listing.Feed(text);
    listing.End();
    EXPECT_EQ(listing.WithoutPicture(), without) << text;
  }
  // Neither a size nor a picture to fit when the video line gives none.
  StreamListing odd;
  odd.Feed(input + "  Stream #0:0: Video: h264 (avc1 / 0x31637661), none, 0x0\n");
  odd.End();
  EXPECT_FALSE(odd.WithoutPicture());
  ASSERT_TRUE(odd.Movie().video.has_value());
  // FitPicture returns nothing for a source of width 0, so a picture recorded this way cannot be
  // fitted into a frame by mistake.
  EXPECT_EQ(odd.Movie().video->width, 0);
}

// Every sound track and what the listing says of its decoding; the movie's
// length; media in another file. Lines as FFmpeg 4.1, 5.1 (Debian's) and
// 7.1 print them, warnings included.
TEST(StreamListing, ReadsEverySoundTrackAndWhatFfmpegCanDecode) {
  struct Track {
    // The number after "#0:" counts all streams, not sound tracks alone. With the picture as 0,
    // the first track is 1, and the iPhone's AAC behind the spatial audio is 2.
    int index;
    const char* codec;
    // The four characters before the slash are kept whole, trailing space included: "(raw  /
    // 0x20776172)" gives "raw ".
    const char* tag;
    // The layout is kept as FFmpeg words it, up to the next comma. "1 channels (FL)" keeps its
    // parentheses, as they are what sets the left track apart from the right.
    const char* layout;
    // A track has no decoder if its codec is unknown, or if the line shows no sample format and
    // FFmpeg did not complain about that. The qdm2 line goes from "stereo" straight to "48 kb/s"
    // with no warning, which gives false. The mp3 line has the same shape, but "unspecified sample
    // format" was reported for stream 1, which shows a decoder was tried, so it gives true.
    bool decoder, isDefault;
  };
  struct Case {
    const char* what;
    std::string listing;
    // Seconds: 00:01:05.47 gives 65.47. Both "N/A" and a listing without a Duration line give 0.
    double duration;
    // The picture follows the same rule with its pixel format. PNG listed as "none" without a
    // complaint has no decoder, while h264 listed as "none" after "unspecified pixel format" has
    // one. External means a "Skipped opening external track" warning named the stream.
    bool videoDecoder, videoExternal;
    std::vector<Track> audio;
  };
  const std::string video51 =
      "  Stream #0:0[0x1]: Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), 320x240 [SAR "
      "1:1 DAR 4:3], 777 kb/s, 30 fps, 30 tbr, 15360 tbn (default)\n";
  // The warnings come before the stream lines they speak of, so the listing has to remember them
  // by stream number until the line arrives. In the last case the same words stand inside metadata
  // and must change nothing; the second input's 9 seconds and its pcm_u8 track must not replace
  // the 1.5 seconds or add to the one track.
  const Case cases[] = {
      {"4.1, one AAC track",
       "  Duration: 00:00:02.00, start: 0.000000, bitrate: 614 kb/s\n"
       "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1920x1080, 29.97 fps (default)\n"
       "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 2 kb/s (default)\n",
       2.0,
       true,
       false,
       {{1, "aac", "mp4a", "stereo", true, true}}},
      {"7.1, an iPhone's spatial audio (default, no decoder) before its AAC",
       "[in#0/mov,mp4,m4a,3gp,3g2,mj2 @ 0x5c3d5fd0000] Could not find codec parameters for stream 1 (Audio: none "
       "(apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s): unknown codec\n"
       "Consider increasing the value for the 'analyzeduration' (0) and 'probesize' (5000000) options\n"
       "  Duration: 00:01:05.47, start: 0.000000, bitrate: 12571 kb/s\n"
       "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), yuv420p10le(tv, bt2020nc/bt2020/"
       "arib-std-b67), 1920x1080, 11941 kb/s, 29.98 fps, 29.97 tbr, 600 tbn (default)\n"
       "  Stream #0:1[0x2](und): Audio: none (apac / 0x63617061), 48000 Hz, 4.0, 390 kb/s (default)\n"
       "      Metadata:\n        handler_name    : Core Media Audio\n"
       "  Stream #0:2[0x3](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 214 kb/s\n"
       "  Stream #0:3[0x4](und): Data: none (mebx / 0x7862656D), 0 kb/s (default)\n",
       65.47,
       true,
       false,
       {{1, "none", "apac", "4.0", false, true}, {2, "aac", "mp4a", "stereo", true, false}}},
      {"5.1, two mono tracks labelled left and right, 24-bit PCM",
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 2346 kb/s\n" + video51 +
           "  Stream #0:1[0x2]: Audio: pcm_s24le (in24 / 0x34326E69), 48000 Hz, 1 channels (FL), s32 (24 bit), 1152 "
           "kb/s (default)\n"
           "  Stream #0:2[0x3]: Audio: pcm_s24le (in24 / 0x34326E69), 48000 Hz, 1 channels (FR), s32 (24 bit), 1152 "
           "kb/s\n",
       4.0,
       true,
       false,
       {{1, "pcm_s24le", "in24", "1 channels (FL)", true, true},
        {2, "pcm_s24le", "in24", "1 channels (FR)", true, false}}},
      // A codec FFmpeg knows but has no decoder for in this build: no sample
      // format, and no complaint about it (FFmpeg tried no decoder).
      {"5.1, a known codec without its decoder",
       "  Duration: N/A, start: 0.000000, bitrate: N/A\n" + video51 +
           "  Stream #0:1[0x2]: Audio: qdm2 (QDM2 / 0x324D4451), 22050 Hz, stereo, 48 kb/s (default)\n",
       0,
       true,
       false,
       {{1, "qdm2", "QDM2", "stereo", false, true}}},
      // A decoder that has not given a format yet, which FFmpeg says: it may
      // still decode while converting.
      {"5.1, a decoder that gave nothing while listing",
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Could not find codec parameters for stream 1 (Audio: mp3 (.mp3 / "
       "0x33706D2E), 44100 Hz, stereo, 128 kb/s): unspecified sample format\n" +
           video51 + "  Stream #0:1[0x2]: Audio: mp3 (.mp3 / 0x33706D2E), 44100 Hz, stereo, 128 kb/s (default)\n",
       0,
       true,
       false,
       {{1, "mp3", ".mp3", "stereo", true, true}}},
      {"5.1, a picture in a codec FFmpeg does not know",
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x565501822840] Could not find codec parameters for stream 0 (Video: none (vvc1 / "
       "0x31637676), none, 320x240, 777 kb/s): unknown codec\n"
       "  Stream #0:0[0x1]: Video: none (vvc1 / 0x31637676), none, 320x240, 777 kb/s, SAR 1:1 DAR 4:3, 30 fps, 30 tbr, "
       "15360 tbn (default)\n"
       "  Stream #0:1[0x2]: Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 6 kb/s (default)\n",
       0,
       false,
       false,
       {{1, "aac", "mp4a", "mono", true, true}}},
      // An FFmpeg built without zlib has no PNG decoder: the picture
      // without a format, and no complaint (an FFmpeg movie, then a
      // libquicktime one).
      {"5.1 without zlib, PNG pictures",
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 153 kb/s\n"
       "  Stream #0:0[0x1]: Video: png (png  / 0x20676E70), none(progressive), 160x120, 21 kb/s, SAR 1:1 DAR 4:3, 15 "
       "fps, 15 tbr, 15360 tbn (default)\n"
       "  Stream #0:1[0x2]: Audio: pcm_s16be (twos / 0x736F7774), 8000 Hz, mono, s16, 128 kb/s (default)\n",
       4.0,
       false,
       false,
       {{1, "pcm_s16be", "twos", "mono", true, true}}},
      {"5.1 without zlib, libquicktime's PNG pictures",
       "Guessed Channel Layout for Input Stream #0.1 : stereo\n"
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 1619 kb/s\n"
       "  Stream #0:0[0x1](eng): Video: png (png  / 0x20676E70), none, 320x240, 79 kb/s, 30 fps, 30 tbr, 15360 tbn "
       "(default)\n"
       "  Stream #0:1[0x2](eng): Audio: pcm_s16be (twos / 0x736F7774), 48000 Hz, stereo, s16, 1536 kb/s (default)\n",
       4.0,
       false,
       false,
       {{1, "pcm_s16be", "twos", "stereo", true, true}}},
      {"5.1, a reference movie",
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Skipped opening external track: stream 0, alias: path='/Users/me/"
       "media.mov', dir='(null)', filename='media.mov', volume='Macintosh HD', nlvl_from=-1, nlvl_to=-1.Set "
       "enable_drefs to allow this.\n"
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Skipped opening external track: stream 1, alias: path='/Users/me/"
       "media.mov', dir='(null)', filename='media.mov', volume='Macintosh HD', nlvl_from=-1, nlvl_to=-1.Set "
       "enable_drefs to allow this.\n"
       "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d1e50a9840] Could not find codec parameters for stream 0 (Video: h264 (avc1 / "
       "0x31637661), none, 320x240, 777 kb/s): unspecified pixel format\n"
       "  Duration: 00:00:04.00, start: 0.000000, bitrate: 794 kb/s\n"
       "  Stream #0:0[0x1]: Video: h264 (avc1 / 0x31637661), none, 320x240, 777 kb/s, SAR 1:1 DAR 4:3, 30 fps, 30 tbr, "
       "15360 tbn (default)\n"
       "  Stream #0:1[0x2]: Audio: aac (mp4a / 0x6134706D), 48000 Hz, mono, fltp, 6 kb/s (default)\n",
       4.0,
       true,
       true,
       {{1, "aac", "mp4a", "mono", true, true}}},
      // A metadata value is no warning, and a second input's streams are not
      // the movie's.
      {"warnings' words in metadata",
       "  Metadata:\n    comment         : [x] Skipped opening external track: stream 0\n"
       "                    : [x] Could not find codec parameters for stream 1 (Audio): unknown codec\n"
       "  Duration: 00:00:01.50, start: 0.000000, bitrate: 794 kb/s\n" +
           video51 + "  Stream #0:1[0x2]: Audio: pcm_u8 (raw  / 0x20776172), 8000 Hz, mono, u8, 64 kb/s\n" +
           "Input #1, lavfi, from 'anullsrc':\n  Duration: 00:00:09.00\n"
           "  Stream #1:0: Audio: pcm_u8, 8000 Hz, mono, u8, 64 kb/s\n",
       1.5,
       true,
       false,
       {{1, "pcm_u8", "raw ", "mono", true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamListing listing;
    for (char ch : c.listing) listing.Feed(std::string_view(&ch, 1));
    listing.End();
    const SourceMovie& movie = listing.Movie();
    EXPECT_DOUBLE_EQ(movie.duration, c.duration);
    ASSERT_TRUE(movie.video.has_value());
    EXPECT_EQ(movie.video->decoder, c.videoDecoder);
    EXPECT_EQ(movie.video->external, c.videoExternal);
    // The loop below indexes both lists with the same counter, so unequal lengths must end the
    // test before it.
    ASSERT_EQ(movie.audio.size(), c.audio.size());
    for (size_t i = 0; i < c.audio.size(); ++i) {
      const SourceAudio& got = movie.audio[i];
      const Track& want = c.audio[i];
      EXPECT_EQ(got.index, want.index) << i;
      EXPECT_EQ(got.codec, want.codec) << i;
      EXPECT_EQ(got.tag, want.tag) << i;
      EXPECT_EQ(got.layout, want.layout) << i;
      EXPECT_EQ(got.decoder, want.decoder) << i;
      EXPECT_EQ(got.isDefault, want.isDefault) << i;
      // The tracks are held to the picture's flag, as Track has none of its own. This works
      // because the reference movie has warnings for streams 0 and 1 alike, and the other cases
      // have none. A case with just one of them external would need a field in Track.
      EXPECT_EQ(got.external, c.videoExternal) << i;
    }
  }
}

// A movie whose header is compressed (cmov), listed by an FFmpeg without
// zlib: it cannot open the movie, and says why before its own error.
TEST(StreamListing, TellsACompressedHeaderFfmpegCannotRead) {
  // What makes this FFmpeg's own warning is the bracketed context at the very start of the line.
  // The cases below repeat its words indented behind a colon, and at the start of a line without
  // the brackets, and neither may count.
  const std::string warning =
      "[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000c93c40] this file requires zlib support compiled in\n";
  const std::string failed =
      "[mov,mp4,m4a,3gp,3g2,mj2 @ 0000000000c93c40] error reading header\n"
      "Z:\\clips\\old.mov: Function not implemented\n";
  // A listing of the opened movie. Its presence after the warning has to clear the verdict, since
  // a header that could not be read would have given no streams.
  const std::string listed =
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'old.mov':\n"
      "  Duration: 00:00:04.00, start: 0.000000, bitrate: 202 kb/s\n"
      "  Stream #0:0[0x1]: Video: svq1 (SVQ1 / 0x31515653), yuv410p(progressive), 160x120, 13 kb/s, SAR 1:1 DAR 4:3, "
      "15 fps, 15 tbr, 15360 tbn (default)\n"
      "  Stream #0:1[0x2]: Audio: adpcm_ima_qt (ima4 / 0x34616D69), 22050 Hz, stereo, s16p, 176 kb/s (default)\n";
  // The flag needs two things together: the warning on a line of its own, and no movie listed
  // after it. The failed text alone lacks the first, and the warning followed by a listing lacks
  // the second, so both expect false.
  const std::pair<std::string, bool> cases[] = {
      {warning + failed, true},
      // Debian's FFmpeg reads it.
      {listed + "At least one output file must be specified\n", false},
      // The words elsewhere: in the movie's metadata, on a line of a file
      // name (indented, or without FFmpeg's context), or before a movie that
      // opened.
      {"  Metadata:\n    comment         : x\n                    : [x] this file requires zlib support compiled in\n" +
           listed,
       false},
      {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a\nthis file requires zlib support compiled in.mov':\n" + listed,
       false},
      {warning + listed, false},
      {failed, false},
  };
  for (const auto& [text, unread] : cases) {
    StreamListing listing;
    for (char c : text) listing.Feed(std::string_view(&c, 1));
    // Whether a movie followed the warning is known for certain only once the text has ended, so
    // the flag is read after End().
    listing.End();
    EXPECT_EQ(listing.Movie().unreadCompressedHeader, unread) << text;
  }
}

}  // namespace
}  // namespace front
