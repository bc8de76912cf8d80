#include "platform/linux/terminal_session.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/foreground_wait.hpp"
#include "platform/linux/signal_death.hpp"
#include "platform/linux/start_failure.hpp"
#include "platform/linux/terminal_display.hpp"
#include "platform/linux/terminal_output.hpp"
#include "platform/linux/terminal_rescue.hpp"
#include "platform/linux/terminal_size.hpp"
#include "platform/wait_millis.hpp"

namespace pelmora {

namespace {

int pollTimeout(std::optional<Nanos> until, Nanos now) {
  const std::optional<std::int64_t> millis = waitMillis(until, now);
  return millis ? static_cast<int>(*millis) : -1;
}

// The dialogue's screens are drawn by moving the cursor and clearing lines.
// A terminal that TERM calls dumb does neither (an editor's shell buffer, a
// printing terminal), and one that TERM does not name may be anything: the
// program does not start on either, rather than fill it with escapes.
void refuseTerminalWithoutCursorControl() {
  const char* term = std::getenv("TERM");
  const bool unnamed = term == nullptr || *term == '\0';
  if (!unnamed && std::string_view(term) != "dumb") return;
  std::string reason = unnamed ? "TERM is not set" : "TERM is dumb";
  reason += ": the dialogue needs a terminal that moves its cursor";
  throw StartFailure{reason};
}

// Fewer lines than the dialogue is drawn on: refused rather than drawn
// wrong. A terminal that tells no size is taken as 80 x 25.
void refuseScreenTooLow(int fd) {
  const int lines = terminalLines(fd);
  if (lines == 0 || lines >= MinScreenLines) return;
  throw StartFailure{"the terminal is " + std::to_string(lines) +
                     (lines == 1 ? " line" : " lines") + " high: the dialogue needs at least " +
                     std::to_string(MinScreenLines)};
}

}  // namespace

TerminalSession::TerminalSession(Clock& clock) : clock_(clock) {
  if (device_.displayFd() >= 0) refuseTerminalWithoutCursorControl();
  awaitForeground();
  if (device_.displayFd() >= 0) refuseScreenTooLow(device_.sizeFd());
  device_.enterRawMode();
  // What the program turns on goes to the display's terminal, and so do the
  // undo and the redo of it.
  rescue::keepOutput(device_.displayFd());
}

// Nothing of the terminal has been changed yet: a request to end while the
// program waits ends it at once, by the signal, as it would have ended a
// program that never caught it.
void TerminalSession::awaitForeground() {
  const int terminal = device_.keyboardFd() >= 0 ? device_.keyboardFd() : device_.displayFd();
  for (;;) {
    switch (waitForForeground(terminal)) {
      case ForegroundWait::Foreground:
        return;
      case ForegroundWait::Impossible:
        throw StartFailure{
            "the terminal belongs to another job, and no shell can bring this one to the "
            "foreground"};
      case ForegroundWait::Interrupted:
        break;
    }
    const SignalEvents::Pending pending = signals_.take();
    if (pending.hangUp) dieBy(SIGHUP);
    if (pending.terminate) dieBy(SIGTERM);
    if (pending.interrupts > 0) dieBy(SIGINT);
  }
}

std::size_t TerminalSession::readTerminal(char* into, std::size_t size) {
  const int fd = keyboardFd();
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, into, size);
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;
    requestEnd(EndRequest::Cause::HangUp);
  }
  return 0;
}

void TerminalSession::send(std::string_view bytes) const {
  writeToTerminal(device_.displayFd(), bytes);
}

// An answer may come late; it still tells what the terminal speaks.
bool TerminalSession::noteAnswer(const TerminalReply& reply) {
  switch (reply.kind) {
    case TerminalReply::Kind::KeyboardFlags:
      answers_.keyboardProtocol = true;
      return false;
    case TerminalReply::Kind::CursorStyle:
      answers_.cursorStyle = reply.style;
      if (display_) display_->foundCursorStyle(reply.style);
      return false;
    case TerminalReply::Kind::DeviceAttributes:
      if (answers_.attributes) return false;
      answers_.attributes = true;
      return true;
    default:
      return false;
  }
}

// poll() leaves out the entries whose descriptor is negative.
TerminalSession::Woken TerminalSession::wait(std::optional<Nanos> deadline, Watch watch) {
  const int terminal = watch.terminal ? keyboardFd() : -1;
  pollfd fds[3] = {{terminal, POLLIN, 0}, {watch.input, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const int ready = ::poll(fds, 3, pollTimeout(deadline, clock_.now()));
  Woken woken;
  if (ready < 0) {
    woken.stalled = errno != EINTR;
    return woken;
  }
  if (ready > 0 && (fds[2].revents & POLLIN)) takeSignals();
  woken.terminal = (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
  // Input that cannot be polled (an error, a closed descriptor) is read all
  // the same, so that read() tells its end.
  woken.input = fds[1].revents != 0;
  return woken;
}

int TerminalSession::takeBreaks() {
  return std::exchange(breaks_, 0);
}

void TerminalSession::takeSignals() {
  const SignalEvents::Pending pending = signals_.take();
  breaks_ += pending.interrupts;
  // Terminals reset the scroll region when their window changes size, and
  // may have lost lines; after a continue the screen may have been used by
  // something else: either way everything is drawn again.
  if ((pending.continued || pending.resized) && display_) display_->redrawAll();
  if (pending.terminate || pending.hangUp) {
    requestEnd(pending.hangUp ? EndRequest::Cause::HangUp : EndRequest::Cause::Terminate);
  }
}

void TerminalSession::requestEnd(EndRequest::Cause cause) {
  if (endRequested_) return;
  endRequested_ = true;
  throw EndRequest{cause};
}

}  // namespace pelmora
