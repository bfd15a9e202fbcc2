// What the front learns about a source before a conversion: FFmpeg lists the
// source's streams first (it opens the file, prints the listing and stops: a
// fraction of a second), and StreamListing reads from that text whether
// there is a picture at all, its size, pixel aspect, rotation, colour,
// fields and rate (source_picture.h), and whether there is sound.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "front/source_picture.h"

namespace front {

// Reads FFmpeg's listing as it comes, in pieces of any size. FFmpeg 4.1 to 7
// list the same facts in slightly different words; each form is read.
class StreamListing {
 public:
  void Feed(std::string_view piece);
  void End();
  // The first input has streams, and none of them is a picture: a sound
  // file, not a movie.
  bool WithoutPicture() const { return streams_ > 0 && !video_; }
  // A video stream and no audio stream in the first input.
  bool VideoWithoutSound() const { return video_ && !audio_; }
  // The first video stream's picture, when its size was given.
  std::optional<SourcePicture> Picture() const;

 private:
  void Line();
  void ReadSideData(std::string_view line);

  std::string line_;
  int streams_ = 0;
  bool video_ = false;
  bool audio_ = false;
  bool inPicture_ = false;  // the lines after the first video stream's own
  bool rotationSeen_ = false;
  std::optional<size_t> metadataIndent_;  // the indent of the "Metadata:" line whose block this is
  SourcePicture picture_;
};

}  // namespace front
