#include "e2e/pty_session.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/pty_flow_control.hpp"

namespace pelmora::e2e {
namespace {

constexpr std::string_view KeyboardQuery = "\x1b[?u";
constexpr std::string_view KeyboardQueryAnswer = "\x1b[?0u";

// Each wait polls in slices this long, so that a child's exit or a deadline
// is noticed soon even while the terminal is quiet.
constexpr Duration PollSlice{10};
// After the child's exit, output still held by the terminal is read until
// the terminal has been quiet this long (or reports that it is closed).
constexpr Duration QuietAfterExit{100};
constexpr Duration DrainLimit{1000};

[[noreturn]] void throwErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the
// whole test binary; the signal is held back and discarded, leaving EPIPE.
ssize_t writeWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipeSignal;
  sigset_t previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  ssize_t put = ::write(fd, bytes.data(), bytes.size());
  int writeError = errno;
  if (put < 0 && writeError == EPIPE) {
    timespec now{};
    ::sigtimedwait(&pipeSignal, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = writeError;
  return put;
}

}  // namespace

PtySession::PtySession(const PtyOptions& options)
    : answerKeyboardQuery_(options.answerKeyboardQuery),
      screen_(options.rows, options.columns),
      child_(spawnOnPty(options)) {
  // The earlier contents were shown before the program ran; whatever they
  // would have had the terminal answer went to no one.
  screen_.feed(options.screenBefore);
  screen_.takeReplies();
}

PtySession::~PtySession() {
  if (child_.pid <= 0) return;
  // The child leads its own process group; this also ends whatever it left
  // running in the background.
  ::kill(-child_.pid, SIGKILL);
  if (status_) return;
  ::kill(child_.pid, SIGKILL);
  while (::waitpid(child_.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void PtySession::send(std::string_view bytes, Duration timeout) {
  if (hungUp_) return;
  toMaster_ += bytes;
  const auto deadline = Clock::now() + timeout;
  while (!toMaster_.empty()) {
    if (Clock::now() >= deadline) throw std::runtime_error("timed out typing at the terminal");
    pumpOnce(sliceUntil(deadline));
  }
}

void PtySession::writeStdin(std::string_view bytes, Duration timeout) {
  if (!child_.stdinPipe) throw std::logic_error("standard input is not a pipe");
  toStdin_ += bytes;
  const auto deadline = Clock::now() + timeout;
  while (!toStdin_.empty()) {
    if (Clock::now() >= deadline) throw std::runtime_error("timed out writing standard input");
    pumpOnce(sliceUntil(deadline));
  }
}

void PtySession::closeStdin() {
  toStdin_.clear();
  child_.stdinPipe.reset();
}

::testing::AssertionResult PtySession::waitFor(const std::function<bool()>& condition,
                                               std::string_view what, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return ::testing::AssertionSuccess();
    if (finished()) return failure("the program ended without", what);
    if (Clock::now() >= deadline) {
      return failure("timed out after " + std::to_string(timeout.count()) + " ms waiting for",
                     what);
    }
    pumpOnce(sliceUntil(deadline));
  }
}

::testing::AssertionResult PtySession::waitForText(std::string_view text, Duration timeout) {
  return waitFor([this, text] { return screen_.text().find(text) != std::string::npos; },
                 "\"" + std::string(text) + "\" on the screen", timeout);
}

void PtySession::pumpFor(Duration duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) pumpOnce(sliceUntil(deadline));
}

std::optional<ExitStatus> PtySession::waitExit(Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reap()) {
    if (Clock::now() >= deadline) return std::nullopt;
    pumpOnce(sliceUntil(deadline));
  }
  drain();
  return status_;
}

void PtySession::kill(int signal) {
  if (!status_ && ::kill(child_.pid, signal) < 0) throwErrno("kill");
}

void PtySession::resize(int rows, int columns) {
  screen_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(child_.master.get(), TIOCSWINSZ, &size) < 0) throwErrno("TIOCSWINSZ");
}

void PtySession::holdOutput(bool held) {
  testing::holdPtyOutput(child_.master.get(), held);
}

termios PtySession::currentTermios() const {
  termios settings{};
  if (::tcgetattr(child_.master.get(), &settings) < 0) throwErrno("tcgetattr");
  return settings;
}

termios PtySession::termiosAfterExit() const {
  if (!status_) throw std::logic_error("termiosAfterExit before the child has exited");
  // On Linux the master reports the settings of the slave, which outlive
  // the child as long as the master stays open.
  termios settings{};
  if (::tcgetattr(child_.master.get(), &settings) < 0) throwErrno("tcgetattr");
  return settings;
}

Duration PtySession::sliceUntil(Clock::time_point deadline) {
  auto left = std::chrono::ceil<Duration>(deadline - Clock::now());
  return std::clamp(left, Duration{0}, PollSlice);
}

bool PtySession::pumpOnce(Duration wait) {
  pollfd fds[2] = {{.fd = -1, .events = 0, .revents = 0}, {.fd = -1, .events = 0, .revents = 0}};
  if (!hungUp_) {
    fds[0].fd = child_.master.get();
    fds[0].events = static_cast<short>(POLLIN | (toMaster_.empty() ? 0 : POLLOUT));
  }
  if (child_.stdinPipe && !toStdin_.empty()) {
    fds[1].fd = child_.stdinPipe.get();
    fds[1].events = POLLOUT;
  }
  int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) throwErrno("poll");
  if (ready <= 0) return false;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readMaster();
  if (!hungUp_ && (fds[0].revents & POLLOUT)) flushMaster();
  if (fds[1].revents != 0) flushStdin();
  return true;
}

void PtySession::readMaster() {
  char buffer[4096];
  ssize_t got = ::read(child_.master.get(), buffer, sizeof buffer);
  if (got > 0) {
    takeOutput({buffer, static_cast<std::size_t>(got)});
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    // EIO: every end of the slave is closed, so nothing more will come and
    // nothing sent will be read.
    hungUp_ = true;
    toMaster_.clear();
  }
}

void PtySession::takeOutput(std::string_view chunk) {
  const std::size_t chunkStart = output_.size();
  output_ += chunk;
  if (answerKeyboardQuery_) answerKeyboardQueries(chunkStart);
  feedScreen(output_.size());
}

// The answer must reach the program before the terminal's reply to anything
// sent after the query (a program tells support by which comes first), so
// the screen is fed only up to each query before the answer is queued. A
// query split between two reads is found by starting the search early.
void PtySession::answerKeyboardQueries(std::size_t chunkStart) {
  std::size_t from =
      chunkStart >= KeyboardQuery.size() - 1 ? chunkStart - (KeyboardQuery.size() - 1) : 0;
  for (std::size_t at = output_.find(KeyboardQuery, from); at != std::string::npos;
       at = output_.find(KeyboardQuery, at + 1)) {
    feedScreen(at + KeyboardQuery.size());
    toMaster_ += KeyboardQueryAnswer;
  }
}

void PtySession::feedScreen(std::size_t end) {
  screen_.feed(std::string_view(output_).substr(fedToScreen_, end - fedToScreen_));
  fedToScreen_ = end;
  toMaster_ += screen_.takeReplies();
}

void PtySession::flushMaster() {
  ssize_t put = ::write(child_.master.get(), toMaster_.data(), toMaster_.size());
  if (put > 0) {
    input_.append(toMaster_, 0, static_cast<std::size_t>(put));
    toMaster_.erase(0, static_cast<std::size_t>(put));
  } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
    toMaster_.clear();
  }
}

void PtySession::flushStdin() {
  ssize_t put = writeWithoutSigpipe(child_.stdinPipe.get(), toStdin_);
  if (put > 0) {
    toStdin_.erase(0, static_cast<std::size_t>(put));
  } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
    // The child no longer reads its standard input.
    toStdin_.clear();
  }
}

bool PtySession::reap() {
  if (status_) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child_.pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throwErrno("waitpid");
  if (got == 0) return false;
  status_ = decodeWaitStatus(status);
  return true;
}

void PtySession::drain() {
  const auto deadline = Clock::now() + DrainLimit;
  while (!hungUp_ && Clock::now() < deadline) {
    if (!pumpOnce(QuietAfterExit)) return;
  }
}

bool PtySession::finished() {
  return hungUp_ && reap();
}

::testing::AssertionResult PtySession::failure(std::string_view reason,
                                               std::string_view what) const {
  auto result = ::testing::AssertionFailure() << reason << " " << what;
  if (status_) result << " (the child " << *status_ << ")";
  return result << "\n" << screen_.dump();
}

}  // namespace pelmora::e2e
