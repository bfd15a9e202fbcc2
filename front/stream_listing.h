// What the front learns about a source before a conversion: FFmpeg lists the
// source's streams first (it opens the file, prints the listing and stops: a
// fraction of a second), and StreamListing reads the movie from that text
// (source_movie.h): its length, its video stream, if any, and every audio
// stream, with FFmpeg's warnings about them (no decoder, media in another
// file), or why FFmpeg could not open it where the front can say it better.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "front/source_movie.h"

namespace front {

// Reads FFmpeg's listing as it comes, in pieces of any size. FFmpeg 4.1 to 7
// list the same facts in slightly different words; each form is read.
class StreamListing {
 public:
  void Feed(std::string_view piece);
  void End();
  // The movie as read so far (whole after End).
  const SourceMovie& Movie() const { return movie_; }
  // The first input has streams, and none of them is a picture: a sound
  // file, not a movie.
  bool WithoutPicture() const { return movie_.streams > 0 && !movie_.video; }

 private:
  void Line();
  void ReadSideData(std::string_view line);

  std::string line_;
  std::set<int> triedToDecode_;   // streams FFmpeg had a decoder for, but got no format from
  std::set<int> externalTracks_;  // streams whose media is in another file
  bool withoutZlib_ = false;      // FFmpeg said the movie needs zlib, which it lacks
  bool inVideo_ = false;          // the lines after the video stream's own
  bool rotationSeen_ = false;
  std::optional<size_t> metadataIndent_;  // the indent of the "Metadata:" line whose block this is
  int durationLines_ = 0;
  int lastStream_ = -1;  // FFmpeg lists the streams in their order, each once
  bool programs_ = false;
  SourceMovie movie_;
};

}  // namespace front
