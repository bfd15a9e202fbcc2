// Text read from a pipe may end inside a UTF-8 sequence; a converter keeps
// those last bytes for the next piece. The program's pipe reader and the
// front's console writer both cut their text here.
#pragma once

#include <cstddef>
#include <string_view>

// Length of the longest prefix of `s` that does not end inside a UTF-8
// sequence. Only an unfinished sequence at the very end is cut off (at most
// three bytes); malformed bytes elsewhere are left for the converter.
size_t CompleteUtf8Length(std::string_view s);
