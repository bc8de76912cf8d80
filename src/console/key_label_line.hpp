#pragma once

#include <string>

namespace pelmora {

// The line of numbered function-key fields shown on the last screen line:
// width / 8 entries of 8 characters, the number and then blanks. The program
// gives the keys no labels, so the fields stay empty.
std::string keyLabelLine(int width);

}  // namespace pelmora
