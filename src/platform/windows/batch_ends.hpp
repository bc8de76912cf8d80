#pragma once

#include <windows.h>

namespace pelmora {

// The command-line forms' own answer to the console's control events
// (Ctrl-C, Ctrl-Break, the console closed, the session ending): without it
// the system ends the program wherever it stands, a change of a map half
// written and the console left at the code page the program chose. The
// change in progress is finished, the console's code page and input mode
// are put back as found, and the program ends as one ended from outside.
// Held for the run of one command.
class BatchEnds {
 public:
  // `foundCodePage` is the console's output code page as found at start.
  explicit BatchEnds(UINT foundCodePage);
  ~BatchEnds();
  BatchEnds(const BatchEnds&) = delete;
  BatchEnds& operator=(const BatchEnds&) = delete;

  // Puts the console back as found; also what a normal end does.
  static void giveConsoleBack();
};

}  // namespace pelmora
