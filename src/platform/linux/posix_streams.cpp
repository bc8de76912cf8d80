#include "platform/linux/posix_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/signal_events.hpp"
#include "platform/linux/write_all.hpp"

namespace pelmora {

PosixStreams::PosixStreams(TerminalSession& session)
    : session_(session),
      inputIsConsole_(session.keyboardFd() == STDIN_FILENO),
      outputIsConsole_(session.displayFd() == STDOUT_FILENO) {}

// The keyboard is watched only where it is not standard input itself. A
// keyboard that has gone is not watched again; the keyboard itself tells
// the hang-up when it is next read. Where nothing can be waited on, input
// is read all the same, so that read() tells its end.
bool PosixStreams::awaitInput() {
  const TerminalSession::Woken woken =
      session_.wait(std::nullopt, {.terminal = !inputIsConsole_, .input = STDIN_FILENO});
  return woken.input || woken.stalled;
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
  outputGivenUp_ = writeAll(STDOUT_FILENO, bytes, SignalEvents::endAsked) == WriteResult::GivenUp;
}

// In one write, so that the line is not torn among those of others.
void PosixStreams::writeErrorLine(std::string_view line) {
  writeAll(STDERR_FILENO, std::string(line) + '\n', SignalEvents::endAsked);
}

}  // namespace pelmora
