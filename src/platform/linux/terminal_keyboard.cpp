#include "platform/linux/terminal_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pelmora {

namespace {

constexpr Nanos NanosPerMilli = 1'000'000;

int pollTimeout(std::optional<Nanos> until, Nanos now) {
  if (!until) return -1;
  if (*until <= now) return 0;
  return static_cast<int>(std::min<Nanos>((*until - now + NanosPerMilli - 1) / NanosPerMilli,
                                          60'000));
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalDevice& device, Clock& clock)
    : device_(device),
      clock_(clock),
      fd_(device.keyboardFd()),
      decoder_(device.eraseCharacter()) {
  device_.enterRawMode();
}

// The break key empties the queue before it queues its keystroke, so that
// nothing typed before it is read first.
void TerminalKeyboard::queue(const Key& key) {
  if (key == BreakKeystroke) queue_.clear();
  queue_.push_back(key);
}

bool TerminalKeyboard::drainDecoder(Nanos now) {
  bool pressed = false;
  while (std::optional<DecodedInput> input = decoder_.next(now)) {
    if (!input->key) continue;
    const Key* key = &*input->key;
    pressed = true;
    if (key->code != KeyCode::Modifier) queue(*key);
  }
  return pressed;
}

bool TerminalKeyboard::pump(std::optional<Nanos> deadline) {
  Nanos now = clock_.now();
  bool pressed = drainDecoder(now);
  for (;;) {
    std::optional<Nanos> until = deadline;
    if (const std::optional<Nanos> pending = decoder_.deadline()) {
      until = until ? std::min(*until, *pending) : *pending;
    }
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = ::poll(&pfd, fd_ >= 0 ? 1 : 0, pollTimeout(until, now));
    now = clock_.now();
    if (ready > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) {
      char bytes[256];
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      if (n > 0) decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now);
      if (n == 0) fd_ = -1;  // the terminal has gone away
    }
    pressed = drainDecoder(now) || pressed;
    if (pressed || (deadline && now >= *deadline)) return pressed;
    if (ready < 0 && errno != EINTR) return pressed;
  }
}

Key TerminalKeyboard::readKey() {
  while (queue_.empty()) pump(std::nullopt);
  const Key key = queue_.front();
  queue_.pop_front();
  return key;
}

bool TerminalKeyboard::keyWaiting() {
  if (queue_.empty()) pump(clock_.now());
  return !queue_.empty();
}

void TerminalKeyboard::flush() {
  pump(clock_.now());
  queue_.clear();
}

bool TerminalKeyboard::waitForPress(std::optional<Nanos> deadline) {
  // Keys typed before the wait began are taken in first; they do not end it.
  pump(clock_.now());
  if (fd_ < 0 && !deadline) return true;  // no key can ever come
  return pump(deadline);
}

void TerminalKeyboard::restore() { device_.leaveRawMode(); }

}  // namespace pelmora
