/*
 * Expands line feeds in a copy; text without any is passed on uncopied.
 */
#include "platform/windows/line_end_output.hpp"

#include <string>

namespace pelmora {

void LineEndOutput::write(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return to_.write(text);
  std::string ended;
  // Eight line feeds fit before it may grow.
  ended.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') ended += '\r';
    ended += c;
  }
  to_.write(ended);
}

}  // namespace pelmora
