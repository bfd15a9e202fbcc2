// The eight output formats, in the order of the window's format group: what
// the group shows, the suffix the output file gets, and the options the
// conversion pass gives the transcoder. Output naming, the command lines and
// the format group all read this one table.
#pragma once

#include <array>

struct TOutputFormat {
  const char16_t* caption;  // the format group's item
  const char16_t* suffix;   // ends the output file's name
  // The options around the video bitrate N in kb/s: before N, then after N.
  // A format without a bitrate has only the first part.
  const char* optionsBeforeBitrate;
  const char* optionsAfterBitrate;  // nullptr: no bitrate
};

inline constexpr std::array<TOutputFormat, 8> kOutputFormats{{
    {u"MPEG4", u".mp4", " -y -vcodec mpeg4 -b ", "k  -acodec libfaac -ab 128000 -ar 48000 -ac 2 "},
    {u"DivX", u".divx", " -y -vtag DIVX -f avi -vcodec mpeg4 -b ", "k  -acodec libmp3lame -ab 128000 -ar 48000 -ac 2 "},
    {u"DVD (NTSC)", u".dvd(ntsc).vob", " -y -target ntsc-dvd ", nullptr},
    {u"DVD (PAL)", u".dvd(pal).vob", " -y -target pal-dvd ", nullptr},
    {u"VCD (NTSC)", u".vcd(ntsc).vob", " -y -target ntsc-vcd ", nullptr},
    {u"VCD (PAL)", u".vcd(pal).vob", " -y -target pal-vcd ", nullptr},
    {u"Xvid", u".xvid.avi", " -y -vtag XVID -f avi -vcodec mpeg4 -b ",
     "k  -acodec libmp3lame -ab 128000 -ar 48000 -ac 2 "},
    {u"Song PSP", u".psp.mp4", " -y -f psp -vcodec mpeg4 -b ",
     "k  -acodec libfaac -ar 44100 -ab 56k -ac 2 -s 480x272 "},
}};

// The format at a group index, or nullptr when no item (or no valid one) is
// selected.
inline const TOutputFormat* OutputFormat(int index) {
  if (index < 0 || index >= static_cast<int>(kOutputFormats.size())) return nullptr;
  return &kOutputFormats[index];
}

// Output suffix of a format index, or nullptr outside the table.
inline const char16_t* OutputSuffix(int index) {
  const TOutputFormat* format = OutputFormat(index);
  return format ? format->suffix : nullptr;
}
