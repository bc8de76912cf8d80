#pragma once

#include <sys/types.h>
#include <termios.h>

#include "e2e/pty_options.hpp"
#include "e2e/unique_fd.hpp"

namespace pelmora::e2e {

// A child started on its own pseudo-terminal: the terminal is its
// controlling terminal and, unless redirected, its standard streams.
struct PtyChild {
  pid_t pid = -1;
  UniqueFd master;           // non-blocking
  UniqueFd stdinPipe;        // the write end, for StdinSource::Pipe; non-blocking
  termios initialTermios{};  // the terminal's settings before the child could touch them
};

// Throws std::runtime_error when the child cannot be started, including a
// failed chdir or execve in the child.
PtyChild spawnOnPty(const PtyOptions& options);

}  // namespace pelmora::e2e
