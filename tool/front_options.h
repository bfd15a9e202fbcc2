// The options the front hands to FFmpeg: the program's own options, in their
// order, with only what today's FFmpeg no longer has (or would stop on)
// replaced, and with FFmpeg told never to read its standard input.
#pragma once

#include <string>
#include <vector>

namespace front {

// `frontArgs` are the front's arguments after its own name. The result starts
// with the options the front always adds, then the given ones, mapped.
std::vector<std::string> TranscoderArguments(const std::vector<std::string>& frontArgs);

}  // namespace front
