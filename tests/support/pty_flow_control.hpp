#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pelmora::testing {

// Flow control on the pseudo-terminal whose master is `master`, as XOFF and
// XON do on a line that honours them: while its output is held, the
// terminal takes nothing, and every write to it waits (or fails at once
// when it may not wait).
inline void holdPtyOutput(int master, bool held) {
  const char* name = ::ptsname(master);
  const int terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0)
    throw std::runtime_error(std::string("open the terminal: ") + std::strerror(errno));
  const int done = ::tcflow(terminal, held ? TCOOFF : TCOON);
  const int error = errno;
  ::close(terminal);
  if (done < 0) throw std::runtime_error(std::string("tcflow: ") + std::strerror(error));
}

}  // namespace pelmora::testing
