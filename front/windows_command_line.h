// Windows passes a program one command line; its C runtime splits it into
// arguments by fixed rules, and a caller that starts a program with an
// argument list must quote each argument so that those rules give it back.
// Both directions, on UTF-8 text (the rules only look at ASCII characters).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace front {

// Splits a whole command line, the program's name first. The name ends at the
// next quote when it begins with one (backslashes are path characters there),
// otherwise at the first space or tab. The arguments after it follow the C
// runtime's rules: 2n backslashes before a quote give n and the quote opens or
// closes a quoted part, 2n+1 give n and a literal quote, "" inside a quoted
// part is a literal quote, and other backslashes stand for themselves.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// One argument quoted so that SplitWindowsCommandLine gives it back unchanged.
std::string QuoteWindowsArgument(std::string_view arg);

// A program path and its arguments as one command line.
std::string JoinWindowsCommandLine(const std::vector<std::string>& args);

}  // namespace front
