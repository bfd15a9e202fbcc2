// What ffprobe must find in the file of each of the eight formats.
#pragma once

namespace fronttest {

struct Expected {
  int index;
  const char* container;  // a part of ffprobe's format name
  const char* brand;      // MP4 brand, or ""
  const char* video;
  const char* tag;    // video tag, or "" when not checked
  int width, height;  // 0: the source's size
  const char* audio;
};

const Expected kFormats[] = {
    {0, "mp4", "isom", "mpeg4", "", 0, 0, "aac"},       {1, "avi", "", "mpeg4", "DIVX", 0, 0, "mp3"},
    {2, "mpeg", "", "mpeg2video", "", 720, 480, "ac3"}, {3, "mpeg", "", "mpeg2video", "", 720, 576, "ac3"},
    {4, "mpeg", "", "mpeg1video", "", 352, 240, "mp2"}, {5, "mpeg", "", "mpeg1video", "", 352, 288, "mp2"},
    {6, "avi", "", "mpeg4", "XVID", 0, 0, "mp3"},       {7, "mp4", "MSNV", "mpeg4", "", 480, 272, "aac"},
};

}  // namespace fronttest
