/*
 * Probes descriptors 0 to 2 and plugs closed ones with /dev/null.
 */
#include "platform/linux/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora {

ClosedStandardDescriptors openClosedStandardDescriptors() {
  ClosedStandardDescriptors closed;
  bool* wasClosed[] = {&closed.input, &closed.output, &closed.error};
  // Going upwards keeps the lower descriptors filled, so open normally returns fd itself.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    *wasClosed[fd] = true;
    // The lowest free descriptor is the one just found closed.
    const int opened = ::open("/dev/null", O_RDWR);
    // When open fails, fd stays closed but is still reported.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

}  // namespace pelmora
