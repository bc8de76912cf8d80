/*
 * Converts the system's wide arguments to UTF-8, keeping their order.
 */
#include "platform/windows/command_arguments.hpp"

#include "platform/windows/wide_text.hpp"

namespace pelmora::windows {

std::vector<std::string> commandArguments(int count, const wchar_t* const* arguments) {
  std::vector<std::string> read;
  // A count of 0 or 1 gives an empty list.
  for (int i = 1; i < count; ++i) read.push_back(narrowed(arguments[i]));
  return read;
}

}  // namespace pelmora::windows
