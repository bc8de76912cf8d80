#include "platform/linux/terminal_keyboard.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/linux/linux_console.hpp"
#include "platform/linux/terminal_output.hpp"
#include "platform/linux/terminal_rescue.hpp"

namespace pelmora {

namespace {

constexpr Nanos NanosPerMilli = 1'000'000;

// How long start-up waits for the terminal to answer its questions. Local
// terminals answer within a few milliseconds; a terminal that never answers
// costs this much once.
constexpr Nanos QueryTimeout = 200 * NanosPerMilli;

// How long the end waits for answers still owed, so that they do not reach
// whatever reads the terminal next as typing. Only a terminal that was slow
// to answer at start-up, or never answered, costs this.
constexpr Nanos LateAnswerTimeout = 300 * NanosPerMilli;

// The Linux console reports no modifier keys: their state is read this often
// while a wait could be ended by one.
constexpr Nanos ShiftPollInterval = 20 * NanosPerMilli;

// The protocol's flags: 1 tells Esc, Ctrl-Backspace, Ctrl-Enter and the
// Pause key apart; 8 reports every key, modifiers alone included, and 16 adds
// the text that a key types. A prompt needs only the first; a pause, which
// any key ends, needs them all.
constexpr int ReplyFlags = 1;
constexpr int WaitFlags = 1 | 8 | 16;

// The keyboard protocol's flags, the cursor style (DECRQSS for DECSCUSR),
// then the primary device attributes (DA1), which every terminal answers:
// the answers to the others come before it or not at all.
constexpr std::string_view TerminalQuestions = "\x1b[?u\x1bP$q q\x1b\\\x1b[c";
constexpr std::string_view PopProtocol = "\x1b[<u";

// Without the protocol, xterm is asked for Alt with a key as ESC and the key
// rather than with the 8th bit set (metaSendsEscape, saved first), and for
// Ctrl-Enter, Ctrl-Backspace and the like as modifyOtherKeys reports; the
// end puts back the saved setting and the configured level.
constexpr std::string_view XtermKeysOn = "\x1b[?1036s\x1b[?1036h\x1b[>4;2m";
constexpr std::string_view XtermKeysOff = "\x1b[>4m\x1b[?1036r";

std::string pushSequence(int flags) {
  return "\x1b[>" + std::to_string(flags) + 'u';
}

int pollTimeout(std::optional<Nanos> until, Nanos now) {
  if (!until) return -1;
  if (*until <= now) return 0;
  return static_cast<int>(
      std::min<Nanos>((*until - now + NanosPerMilli - 1) / NanosPerMilli, 60'000));
}

std::optional<Nanos> earliest(std::optional<Nanos> a, std::optional<Nanos> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalDevice& device, Clock& clock, SignalEvents& signals)
    : device_(device),
      clock_(clock),
      signals_(signals),
      fd_(device.keyboardFd()),
      decoder_(device.eraseCharacter()) {
  device_.enterRawMode();
  // What the keyboard turns on goes to the display's terminal, and so do
  // the undo and the redo of it.
  rescue::keepOutput(device_.displayFd());
  shiftState_ = linuxConsoleShiftState(fd_);
}

// A script that feeds standard input needs no answer until a pause or a
// key wait reads the keyboard, and usually never does: it does not pay for
// a terminal that is slow to answer.
void TerminalKeyboard::startUp() {
  if (device_.inputIsTerminal()) askTerminal();
}

bool TerminalKeyboard::isSuspendKey(const Key& key) const {
  const unsigned char suspend = device_.suspendCharacter();
  return suspend != 0 && key == Key::Char(suspend);
}

// The stop that the terminal would have made of the key: the stop signal's
// handler gives the terminal back, the shell takes it, and the continue
// draws everything again.
void TerminalKeyboard::suspend() {
  ::raise(SIGTSTP);
}

bool TerminalKeyboard::drainDecoder(Nanos now) {
  bool pressed = false;
  while (std::optional<DecodedInput> input = decoder_.next(now)) {
    if (input->reply) {
      takeReply(*input->reply);
      continue;
    }
    if (!input->key) continue;
    if (isSuspendKey(*input->key)) {
      suspend();
      continue;
    }
    pressed = true;
    if (input->key->code == KeyCode::Modifier) continue;
    queue_.push(shiftState_ ? withHeldConsoleCtrl(*input->key, fd_) : *input->key);
  }
  return pressed;
}

// A terminal that reads as ended has hung up, whether or not the hang-up
// signal reaches us.
void TerminalKeyboard::readTerminal(Nanos now) {
  char bytes[256];
  const ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n > 0) decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    fd_ = -1;
    if (!endRequested_) {
      endRequested_ = true;
      throw EndRequest{EndRequest::Cause::HangUp};
    }
  }
}

// An answer may come late; it still tells what the terminal speaks.
void TerminalKeyboard::takeReply(const TerminalReply& reply) {
  replied_ = true;
  switch (reply.kind) {
    case TerminalReply::Kind::KeyboardFlags:
      protocol_ = true;
      break;
    case TerminalReply::Kind::CursorStyle:
      if (cursorStyle_) cursorStyle_(reply.style);
      break;
    case TerminalReply::Kind::DeviceAttributes:
      if (attributesSeen_) break;
      attributesSeen_ = true;
      decoder_.expectDeviceString(false);
      if (!protocol_) askForXtermKeys();
      break;
    default:
      break;
  }
}

bool TerminalKeyboard::takeSignals() {
  const SignalEvents::Pending pending = signals_.take();
  for (int i = 0; i < pending.interrupts; ++i) queue_.push(BreakKeystroke);
  if (pending.continued && redraw_) redraw_();
  if (pending.resized && resized_) resized_();
  if ((pending.terminate || pending.hangUp) && !endRequested_) {
    endRequested_ = true;
    throw EndRequest{pending.hangUp ? EndRequest::Cause::HangUp : EndRequest::Cause::Terminate};
  }
  return pending.interrupts > 0;
}

bool TerminalKeyboard::shiftStateChanged() {
  const std::optional<int> now = linuxConsoleShiftState(fd_);
  const bool pressed = now && shiftState_ && *now != *shiftState_ && *now != 0;
  shiftState_ = now;
  return pressed;
}

bool TerminalKeyboard::pump(std::optional<Nanos> deadline, bool untilReply) {
  if (deferredEnd_) {
    const EndRequest request = *deferredEnd_;
    deferredEnd_.reset();
    throw request;
  }
  const bool watchShift = shiftState_.has_value() && pushed_ == 0 && deadline != std::nullopt;
  replied_ = false;
  Nanos now = clock_.now();
  bool pressed = drainDecoder(now);
  for (;;) {
    std::optional<Nanos> until = earliest(deadline, decoder_.deadline());
    if (watchShift) until = earliest(until, now + ShiftPollInterval);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, pollTimeout(until, now));
    now = clock_.now();
    // The break keystroke counts as a key that went down.
    if (ready > 0 && (fds[1].revents & POLLIN)) pressed = takeSignals() || pressed;
    if (ready > 0 && fd_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      readTerminal(now);
    }
    pressed = drainDecoder(now) || pressed;
    if (watchShift) pressed = shiftStateChanged() || pressed;
    if (pressed || (untilReply && replied_) || (deadline && now >= *deadline)) return pressed;
    if (ready < 0 && errno != EINTR) {
      stalled_ = true;  // nothing can be waited on
      return pressed;
    }
    if (fd_ < 0 && !deadline && queue_.empty()) return pressed;  // no key can come
  }
}

Key TerminalKeyboard::readKey() {
  for (;;) {
    if (const std::optional<Key> key = queue_.take()) return *key;
    // Without a terminal no key can ever come: it has gone.
    if (fd_ < 0) throw EndRequest{EndRequest::Cause::HangUp};
    pump(std::nullopt);
  }
}

// Without a terminal only a signal can bring a key, so there is nothing to
// ask the system until one has come: redirected input is read byte by byte
// and asks this before every byte.
bool TerminalKeyboard::keyWaiting() {
  if (!queue_.empty()) return true;
  if (fd_ < 0 && !deferredEnd_ && !signals_.posted()) return false;
  pump(clock_.now());
  return !queue_.empty();
}

void TerminalKeyboard::flush() {
  pump(clock_.now());
  queue_.clear();
}

bool TerminalKeyboard::waitForPress(std::optional<Nanos> deadline) {
  if (!asked_) askTerminal();
  // Keys typed before the wait began are taken in first; they do not end it.
  pump(clock_.now());
  if (fd_ < 0 && !deadline) return true;  // no key can ever come
  const bool pushedHere = pushed_ == 0;
  if (pushedHere) pushProtocol(WaitFlags);
  struct Pop {
    TerminalKeyboard& keyboard;
    bool active;
    ~Pop() {
      if (active) keyboard.popProtocol();
    }
  } pop{*this, pushedHere};
  if (shiftState_) shiftState_ = linuxConsoleShiftState(fd_);
  // Only a key or the deadline ends the wait; an answer of the terminal
  // that comes meanwhile does not.
  stalled_ = false;
  for (;;) {
    if (pump(deadline)) return true;
    if (deadline && clock_.now() >= *deadline) return false;
    if (stalled_ || (fd_ < 0 && !deadline)) return false;
  }
}

void TerminalKeyboard::send(std::string_view bytes) {
  writeToTerminal(device_.displayFd(), bytes, [this] { return signals_.endAsked(); });
}

// Asks once, and waits a little for the answers: an answer to the flags
// question before the device attributes means the protocol is there. Keys
// typed meanwhile stay queued. The Linux console is asked nothing: it speaks
// none of this, and its modifier keys are read another way.
void TerminalKeyboard::askTerminal() {
  if (asked_) return;
  asked_ = true;
  if (fd_ < 0 || device_.displayFd() < 0 || shiftState_) return;
  decoder_.expectDeviceString(true);
  send(TerminalQuestions);
  questionsOut_ = true;
  const Nanos deadline = clock_.now() + QueryTimeout;
  try {
    while (!attributesSeen_ && clock_.now() < deadline && fd_ >= 0 && !stalled_) {
      pump(deadline, true);
    }
  } catch (const EndRequest& request) {
    deferredEnd_ = request;  // told at the first use, when it can be answered
  }
}

void TerminalKeyboard::askForXtermKeys() {
  if (xtermKeys_ || fd_ < 0) return;
  rescue::applyMode(rescue::Slot::KeyReports, XtermKeysOn, XtermKeysOff, XtermKeysOn);
  xtermKeys_ = true;
}

// Answers still owed are read before the terminal is given back. An end
// asked for meanwhile changes nothing: the program is ending already.
void TerminalKeyboard::awaitLateAnswers() {
  if (!questionsOut_ || attributesSeen_ || fd_ < 0) return;
  const Nanos deadline = clock_.now() + LateAnswerTimeout;
  try {
    while (!attributesSeen_ && clock_.now() < deadline && fd_ >= 0 && !stalled_) {
      pump(deadline, true);
    }
  } catch (const EndRequest&) {
  }
}

void TerminalKeyboard::pushProtocol(int flags) {
  if (!protocol_ || pushed_ != 0 || fd_ < 0) return;
  const std::string push = pushSequence(flags);
  rescue::applyMode(rescue::Slot::Keyboard, push, PopProtocol, push);
  pushed_ = flags;
}

void TerminalKeyboard::popProtocol() {
  if (pushed_ == 0) return;
  rescue::releaseMode(rescue::Slot::Keyboard, PopProtocol);
  pushed_ = 0;
}

void TerminalKeyboard::beginReply() {
  pushProtocol(ReplyFlags);
}

void TerminalKeyboard::endReply() {
  popProtocol();
}

void TerminalKeyboard::restore() {
  awaitLateAnswers();
  popProtocol();
  if (xtermKeys_) {
    rescue::releaseMode(rescue::Slot::KeyReports, XtermKeysOff);
    xtermKeys_ = false;
  }
  device_.leaveRawMode();
}

}  // namespace pelmora
