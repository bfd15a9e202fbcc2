// FFmpeg's console text in the form the program reads it.
//
// FFmpeg writes the time a progress report has reached as a clock,
// "time=00:01:02.50"; the program reads a number of seconds, "time=62.50".
// And the program finds its markers anywhere in the text: the first
// "Duration:" and "bitrate:" of the probe, the first "time=" and "bitrate="
// of what it reads in a conversion. FFmpeg's text also holds what others
// wrote, a movie's metadata and the names of files, which may hold those
// words. So the rewriter passes the text through unchanged except that
// - in a progress report, a line that starts "frame=" (or "size=", without
//   video), the time is written as seconds;
// - a marker anywhere but where FFmpeg writes it (a report's "time=" and
//   "bitrate=", the Duration line's "Duration:" and "bitrate:", that line
//   starting "  Duration:") gets a space before its last character
//   ("time =", "Duration :"), which the program does not read.
// Metadata never starts a line: FFmpeg writes a value after its name, each
// of its line feeds as a new line of spaces and ": ", a carriage return as a
// space. The name of an entry is written as it is, line breaks included: see
// ConsoleRelay for what that leaves.
//
// Text arrives in pieces as it is read from a pipe, so a report may be split
// anywhere: the rewriter keeps back at most the unfinished "time=..." token at
// the end of a piece of a report, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace front {

// "[-]H:MM:SS[.frac]" as seconds: "00:01:02.50" gives "62.50", "-00:00:00.02"
// gives "-0.02". Any other form (such as "N/A") gives nothing.
std::optional<std::string> ClockToSeconds(std::string_view clock);

// The lines of `text` that start as FFmpeg's Duration line does.
size_t DurationLines(std::string_view text);

class ProgressRewriter {
 public:
  // `keepDurationLine`: a line that starts "  Duration:" keeps its markers.
  explicit ProgressRewriter(bool keepDurationLine = true) : keepDurationLine_(keepDurationLine) {}

  // The text that can be passed on now: `piece`, after what was kept back
  // before, with every finished progress time rewritten.
  std::string Feed(std::string_view piece);

  // What is kept back, unchanged: for the end of the stream, or when no more
  // text has come for a while (a token is never held back indefinitely).
  std::string Flush();

  bool Pending() const { return !carry_.empty(); }

  // Longest token kept back; a longer one is passed on as it stands, never
  // rewritten, however the reads cut it.
  static constexpr size_t kMaxCarry = 64;

 private:
  void Take(char c);
  void Pass(char c, std::string& out);
  bool InReport() const;
  bool Misplaced() const;

  bool keepDurationLine_;
  std::string carry_;
  // The start and the last characters of the line so far, as FFmpeg wrote
  // them: what kind of line it is, and the marker a character ends.
  std::string head_;
  std::string tail_;
};

}  // namespace front
