#include "platform/linux/linux_console.hpp"

#include <linux/tiocl.h>
#include <sys/ioctl.h>

namespace pelmora {

std::optional<int> linuxConsoleShiftState(int fd) {
  if (fd < 0) return std::nullopt;
  char request = TIOCL_GETSHIFTSTATE;
  if (::ioctl(fd, TIOCLINUX, &request) < 0) return std::nullopt;
  return static_cast<unsigned char>(request);
}

}  // namespace pelmora
