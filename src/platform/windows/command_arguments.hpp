#pragma once

#include <string>
#include <vector>

namespace pelmora::windows {

// The arguments after the program's name, as the system hands them over
// (UTF-16), as UTF-8 and otherwise as typed: which of them are switches
// and which are paths, with their backslashes, the command line tells.
std::vector<std::string> commandArguments(int count, const wchar_t* const* arguments);

}  // namespace pelmora::windows
