#include "platform/linux/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace pelmora {

// A blocking write comes back short, or with EINTR, only when a signal's
// handler ran meanwhile; the signals that ask to end have handlers that do
// not restart it.
WriteResult writeAll(int fd, std::string_view bytes, bool (*endAsked)()) {
  if (fd < 0) return WriteResult::Refused;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) return WriteResult::Refused;
    if (n == 0) return WriteResult::Refused;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    if (!bytes.empty() && endAsked && endAsked()) return WriteResult::GivenUp;
  }
  return WriteResult::Written;
}

}  // namespace pelmora
