#pragma once

#include <string_view>

namespace pelmora {

// The program's output to the terminal, as the display and the keyboard
// send it: written whole while the terminal takes it. Should a write wait
// on a terminal that takes nothing until a signal asks the program to end,
// the terminal's output is given up for good (rescue::giveUpOutput), and
// from then on each piece goes only as far as the terminal takes it at once.
void writeToTerminal(int fd, std::string_view bytes);

}  // namespace pelmora
