// The table of source shapes the front's shape tests convert into every
// format, on Linux with Debian's FFmpeg and on Windows with the FFmpeg the
// downloads carry: solid-colour clips of the shapes people film, and how an
// output is measured and judged. Measured from the file with FFmpeg itself
// (the only tool a Windows download has): the stream's declared aspect from
// its header as FFmpeg lists it, and where the picture sits in the decoded
// frames (cropdetect).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "front/ffmpeg_plan.h"

namespace shapetest {

struct Source {
  const char* name;
  const char* file;
  int width, height;   // as coded
  const char* aspect;  // -aspect when made, or ""
  bool rotated;        // a quarter turn in its rotation matrix
  double shown;        // width over height as players show it
};

inline const Source kSources[] = {
    {"upright phone, rotation matrix", "phone matrix.mov", 1920, 1080, "", true, 9.0 / 16},
    {"upright phone", "phone upright.mov", 1080, 1920, "", false, 9.0 / 16},
    {"square", "square.mov", 1080, 1080, "", false, 1.0},
    {"4:3", "four three.mov", 640, 480, "", false, 4.0 / 3},
    {"16:9", "sixteen nine.mov", 1280, 720, "", false, 16.0 / 9},
    {"2.39:1", "scope.mov", 1920, 804, "", false, 1920.0 / 804},
    {"anamorphic 720x480 16:9", "anamorphic.mov", 720, 480, "16:9", false, 16.0 / 9},
};

inline const char* const kFormatNames[] = {"MPEG4",      "DivX",      "DVD (NTSC)", "DVD (PAL)",
                                           "VCD (NTSC)", "VCD (PAL)", "Xvid",       "Song PSP"};

// FFmpeg's arguments (after the program) that make the clip, unturned; a
// light grey that stands apart from black bars after any encoder.
inline std::vector<std::string> MakeArguments(const Source& s, const std::string& out) {
  std::vector<std::string> args = {
      "-nostdin",
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "color=c=0xC0C0C0:s=" + std::to_string(s.width) + "x" + std::to_string(s.height) + ":r=10:d=1",
      "-c:v",
      "mpeg4",
      "-q:v",
      "3"};
  if (*s.aspect) args.insert(args.end(), {"-aspect", s.aspect});
  args.push_back(out);
  return args;
}

// FFmpeg's arguments that copy `in` with a rotation matrix, as phones write
// it (FFmpeg 4.1 to 5.1 turn the rotate tag into the matrix).
inline std::vector<std::string> RotateArguments(const std::string& in, const std::string& out) {
  return {"-nostdin", "-hide_banner", "-loglevel", "error",           "-y",        "-i",
          in,         "-c",           "copy",      "-metadata:s:v:0", "rotate=90", out};
}

// FFmpeg's arguments that list `file` and find where its picture is.
inline std::vector<std::string> MeasureArguments(const std::string& file) {
  return {"-nostdin", "-hide_banner", "-i", file, "-map", "0:v:0", "-vf", "cropdetect=limit=24:round=2:reset=0",
          "-f",       "null",         "-"};
}

struct Measured {
  int width = 0, height = 0;               // the frame
  double sar = 1;                          // as the stream's header declares it
  int x1 = -1, x2 = -1, y1 = -1, y2 = -1;  // the picture, bars aside
  double Declared() const { return height ? width * sar / height : 0; }
};

// Reads FFmpeg's text from MeasureArguments.
inline Measured ReadMeasured(const std::string& text) {
  Measured m;
  front::StreamListing listing;
  listing.Feed(text);
  listing.End();
  if (const auto& video = listing.Movie().video) {
    m.width = video->width;
    m.height = video->height;
    if (video->sar.Given()) m.sar = video->sar.Value();
  }
  const size_t at = text.rfind("x1:");
  if (at != std::string::npos) {
    std::sscanf(text.c_str() + at, "x1:%d x2:%d y1:%d y2:%d", &m.x1, &m.x2, &m.y1, &m.y2);
  }
  return m;
}

// What a format must declare for a source shown `shown` wide, or 0 when it
// keeps the source's own.
inline double RequiredAspect(int format, const Measured& m, double shown) {
  switch (format) {
    case 2:
    case 3:
      return shown >= 14.0 / 9 ? 16.0 / 9 : 4.0 / 3;
    case 4:
    case 5:
      return 4.0 / 3;
    case 7:
      return m.height ? double(m.width) / m.height : 0;  // square pixels
    default:
      return shown;
  }
}

// Empty when the output keeps the source's shape as the format allows; else
// what is wrong with it.
inline std::string Judge(const Source& s, int format, const Measured& m) {
  char why[200];
  if (m.width <= 0 || m.x1 < 0) return "not measured";
  const double required = RequiredAspect(format, m, s.shown);
  // MPEG-1 can declare 4:3 only to within half a per cent.
  if (std::fabs(m.Declared() / required - 1) > 0.01) {
    std::snprintf(why, sizeof why, "declares %.3f, not %.3f", m.Declared(), required);
    return why;
  }
  if (format == 7 && std::fabs(m.sar - 1) > 0.01) return "PSP pixels are not square";
  const int w = m.x2 - m.x1 + 1, h = m.y2 - m.y1 + 1;
  const double picture = w * m.sar / h;
  if (std::fabs(picture / s.shown - 1) > 0.04) {
    std::snprintf(why, sizeof why, "picture %dx%d shows %.3f, not %.3f", w, h, picture, s.shown);
    return why;
  }
  const int left = m.x1, right = m.width - 1 - m.x2, top = m.y1, bottom = m.height - 1 - m.y2;
  // Encoders blur the edge of a bar by a pixel or two.
  const int edge = 3;
  if (!(left <= edge && right <= edge) && !(top <= edge && bottom <= edge)) {
    std::snprintf(why, sizeof why, "touches no two opposite edges (bars %d %d %d %d)", left, right, top, bottom);
    return why;
  }
  if (std::abs(left - right) > 2 * edge || std::abs(top - bottom) > 2 * edge) {
    std::snprintf(why, sizeof why, "not centred (bars %d %d %d %d)", left, right, top, bottom);
    return why;
  }
  return "";
}

// One cell of the printed table: pass or fail and the declared aspect.
inline std::string Cell(const std::string& verdict, const Measured& m) {
  char cell[32];
  std::snprintf(cell, sizeof cell, "%s %.3f", verdict.empty() ? "ok" : "FAIL", m.Declared());
  return cell;
}

}  // namespace shapetest
