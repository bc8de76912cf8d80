#pragma once

namespace pelmora {

struct TerminalSize {
  int width;
  int height;
};

// The size of the terminal on `fd` at this moment; 80 x 25 when it cannot
// be told. Never smaller than 8 columns and 2 lines: the last line is kept
// apart from printing, and the key-label line needs one entry.
TerminalSize terminalSize(int fd);

}  // namespace pelmora
