#include "platform/linux/posix_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/write_all.hpp"

namespace pelmora {

PosixStreams::PosixStreams(int signalFd, int keyboardFd, int displayFd,
                           std::function<void()> onSignal, std::function<bool()> endAsked)
    : signalFd_(signalFd),
      // The keyboard is standard input itself when that is the console.
      keyboardFd_(keyboardFd == STDIN_FILENO ? -1 : keyboardFd),
      onSignal_(std::move(onSignal)),
      endAsked_(std::move(endAsked)),
      inputIsConsole_(keyboardFd == STDIN_FILENO),
      outputIsConsole_(displayFd == STDOUT_FILENO) {}

// poll() leaves out the entries whose descriptor is negative.
bool PosixStreams::awaitInput() {
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signalFd_, POLLIN, 0}, {keyboardFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 3, -1);
  if (ready > 0 && (fds[1].revents & POLLIN) && onSignal_) onSignal_();
  // A keyboard that has gone is not watched again; the keyboard itself
  // tells the hang-up when it is next read.
  if (ready > 0 && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))) keyboardFd_ = -1;
  // Input that cannot be polled (an error, a closed descriptor) is read all
  // the same, so that read() tells its end.
  return ready > 0 ? fds[0].revents != 0 : errno != EINTR;
}

void PosixStreams::readInput() {
  if (next_ < filled_ || ended_) return;
  if (!awaitInput()) return;
  const ssize_t n = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
  if (n > 0) {
    next_ = 0;
    filled_ = static_cast<std::size_t>(n);
  } else if (n == 0 || errno != EINTR) {
    ended_ = true;
  }
}

std::string_view PosixStreams::bufferedInput() const {
  return std::string_view(reinterpret_cast<const char*>(buffer_.data()) + next_, filled_ - next_);
}

void PosixStreams::takeBufferedInput(std::size_t count) {
  next_ += count < filled_ - next_ ? count : filled_ - next_;
}

// Once given up, the output stays so: the reader still takes nothing, and
// the program is on its way to the end.
void PosixStreams::writeOutput(std::string_view bytes) {
  if (outputGivenUp_) return;
  outputGivenUp_ = writeAll(STDOUT_FILENO, bytes, endAsked_) == WriteResult::GivenUp;
}

}  // namespace pelmora
