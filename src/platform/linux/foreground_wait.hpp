#pragma once

namespace pelmora {

// How a wait for the terminal's foreground ended.
enum class ForegroundWait {
  Foreground,   // the program's process group has the terminal (or nobody can take it)
  Interrupted,  // a signal's handler cut the wait short
  Impossible,   // no shell can bring the program to the foreground
};

// Started in the background (`pelmora &`), the terminal is the shell's: raw
// mode set there, or a question asked there, would be the shell's to live
// with, and the terminal's answer would be read as a command. So the
// program waits, stopped as an editor is, until the shell gives it the
// terminal with `fg`. A terminal that is not the controlling one has no
// foreground to wait for.
ForegroundWait waitForForeground(int terminal);

}  // namespace pelmora
