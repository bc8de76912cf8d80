/*
 * Builds the key-label row as one string.
 */
#include "console/key_label_line.hpp"

namespace pelmora {

std::string keyLabelLine(int width) {
  constexpr int EntryWidth = 8;
  std::string line;
  for (int k = 1; k <= width / EntryWidth; ++k) {
    std::string entry = std::to_string(k);
    entry.resize(EntryWidth, ' ');
    line += entry;
  }
  // Fills the columns the division leaves over: width 84 gives ten fields and four blanks.
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

}  // namespace pelmora
