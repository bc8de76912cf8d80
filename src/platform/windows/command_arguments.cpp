/*
 * Converts each argument after the first to UTF-8 and normalises it, keeping their order.
 */
#include "platform/windows/command_arguments.hpp"

#include <algorithm>

#include "platform/windows/wide_text.hpp"

namespace pelmora::windows {

std::vector<std::string> commandArguments(int count, const wchar_t* const* arguments) {
  std::vector<std::string> read;
  bool optionsEnded = false;
  for (int i = 1; i < count; ++i) {
    std::string argument = narrowed(arguments[i]);
    // Tested before backslashes are turned, so \? comes out as /?, not as --help.
    if (!optionsEnded && argument == "/?") argument = "--help";
    if (argument == "--") optionsEnded = true;
    std::replace(argument.begin(), argument.end(), '\\', '/');
    read.push_back(std::move(argument));
  }
  return read;
}

}  // namespace pelmora::windows
