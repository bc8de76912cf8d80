/*
 * Borrows the non-blocking flag for one loop of writes, and sets the flags back only if it changed
 * them.
 */
#include "platform/linux/write_without_waiting.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora {

bool writeWithoutWaiting(int fd, const char* bytes, std::size_t length) {
  if (fd < 0) return length == 0;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const bool blocking = (flags & O_NONBLOCK) == 0;
  if (blocking && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // A full terminal fails with EAGAIN here; length stays above zero, so the result is false.
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  if (blocking) ::fcntl(fd, F_SETFL, flags);
  return length == 0;
}

}  // namespace pelmora
