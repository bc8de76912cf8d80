#include "platform/linux/write_without_waiting.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pelmora {

namespace {

// A terminal that polls writable has room for some hundreds of bytes at the
// least, a pipe for a page: a piece this long is taken whole, even with each
// line end made two bytes, so that its write never waits.
constexpr std::size_t PieceLength = 128;

bool writableNow(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  int ready;
  while ((ready = ::poll(&watched, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready == 1 && (watched.revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) == POLLOUT;
}

}  // namespace

bool writeWithoutWaiting(int fd, const char* bytes, std::size_t length) {
  if (fd < 0) return length == 0;
  while (length > 0 && writableNow(fd)) {
    const ssize_t n = ::write(fd, bytes, length < PieceLength ? length : PieceLength);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return length == 0;
}

}  // namespace pelmora
