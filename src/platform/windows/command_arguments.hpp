#pragma once

#include <string>
#include <vector>

namespace pelmora::windows {

// The arguments after the program's name, as the system hands them over
// (UTF-16), in the form the command line reads: UTF-8, '/' between a
// path's parts (the form the program reasons in; it is shown in the
// system's form again), and "/?", the question for help that every
// Windows program answers, as --help. After "--" nothing is an option.
std::vector<std::string> commandArguments(int count, const wchar_t* const* arguments);

}  // namespace pelmora::windows
