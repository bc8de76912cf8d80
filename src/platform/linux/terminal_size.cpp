/*
 * Asks the kernel for a terminal's window size, bounded or as reported.
 */
#include "platform/linux/terminal_size.hpp"

#include <sys/ioctl.h>

#include <algorithm>

namespace pelmora {

TerminalSize terminalSize(int fd) {
  winsize ws{};
  // The call can succeed with zero sizes, which clamping would turn into 8 by 2.
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    return TerminalSize{80, 25};
  }
  return TerminalSize{std::clamp<int>(ws.ws_col, 8, MaxScreenColumns),
                      std::clamp<int>(ws.ws_row, 2, MaxScreenLines)};
}

int terminalLines(int fd) {
  winsize ws{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &ws) != 0) return 0;
  return ws.ws_row;
}

}  // namespace pelmora
