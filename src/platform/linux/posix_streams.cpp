#include "platform/linux/posix_streams.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/linux/write_all.hpp"

namespace pelmora {

PosixStreams::PosixStreams()
    : inputIsConsole_(::isatty(STDIN_FILENO) == 1), outputIsConsole_(::isatty(STDOUT_FILENO) == 1) {}

std::optional<std::uint8_t> PosixStreams::readInputByte() {
  while (next_ == filled_ && !ended_) {
    const ssize_t n = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
    if (n > 0) {
      next_ = 0;
      filled_ = static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      ended_ = true;
    }
  }
  if (next_ == filled_) return std::nullopt;
  return buffer_[next_++];
}

void PosixStreams::writeOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

}  // namespace pelmora
