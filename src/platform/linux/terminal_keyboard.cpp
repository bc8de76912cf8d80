#include "platform/linux/terminal_keyboard.hpp"
#include <algorithm>
#include <string>

#include "platform/linux/linux_console.hpp"
#include "platform/linux/terminal_rescue.hpp"
#include "platform/wait_millis.hpp"

namespace pelmora {

namespace {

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

// The keyboard's modes, each set beside its undo:
//   the protocol's flags   CSI > flags u (pushed)            CSI < u (popped)
//   xterm's key reports    CSI ? 1036 s, CSI ? 1036 h,       CSI > 4 m, CSI ? 1036 r
//                          CSI > 4 ; 2 m
// Without the protocol, xterm is asked for Alt with a key as ESC and the key
// rather than with the 8th bit set (metaSendsEscape, saved first), and for
// Ctrl-Enter, Ctrl-Backspace and the like as modifyOtherKeys reports; the
// undo puts back the saved setting and the configured level.
std::string pushSequence(int flags) {
  return "\x1b[>" + std::to_string(flags) + 'u';
}
constexpr std::string_view PopProtocol = "\x1b[<u";
constexpr rescue::Mode XtermKeys{rescue::Slot::KeyReports, "\x1b[?1036s\x1b[?1036h\x1b[>4;2m",
                                 "\x1b[>4m\x1b[?1036r"};

rescue::Mode protocol(std::string_view push) {
  return rescue::Mode{rescue::Slot::Keyboard, push, PopProtocol};
}

std::optional<Nanos> earliest(std::optional<Nanos> a, std::optional<Nanos> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalSession& session, Clock& clock)
    : session_(session),
      clock_(clock),
      decoder_(session.eraseCharacter()),
      shiftState_(linuxConsoleShiftState(session.keyboardFd())) {}

// A script that feeds standard input needs no answer until a pause or a
// key wait reads the keyboard, and usually never does: it does not pay for
// a terminal that is slow to answer.
void TerminalKeyboard::startUp() {
  if (session_.inputIsTerminal()) askTerminal();
}

bool TerminalKeyboard::isSuspendKey(const Key& key) const {
  const unsigned char suspend = session_.suspendCharacter();
  return suspend != 0 && key == Key::charKey(suspend);
}

// The stop that the terminal would have made of the key, of the whole job:
// the shell takes the terminal, and the continue draws everything again.
void TerminalKeyboard::suspend() {
  rescue::stopJob();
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
    queue_.push(shiftState_ ? withHeldConsoleCtrl(*input->key, session_.keyboardFd())
                            : *input->key);
  }
  return pressed;
}

void TerminalKeyboard::readTerminal(Nanos now) {
  char bytes[256];
  const std::size_t n = session_.readTerminal(bytes, sizeof bytes);
  readFilled_ = n == sizeof bytes;
  if (n > 0) decoder_.feed(std::string_view(bytes, n), now);
}

// After the device attributes no answer comes: what the terminal did not
// say by then, it does not speak.
void TerminalKeyboard::takeReply(const TerminalReply& reply) {
  replied_ = true;
  if (!session_.noteAnswer(reply)) return;
  decoder_.expectDeviceString(false);
  if (!session_.answers().keyboardProtocol) turnOnXtermKeys();
}

// A SIGINT from outside is the break key, wherever the session took it in.
bool TerminalKeyboard::queueBreaks() {
  const int breaks = session_.takeBreaks();
  for (int i = 0; i < breaks; ++i) queue_.push(BreakKeystroke);
  return breaks > 0;
}

bool TerminalKeyboard::shiftStateChanged() {
  const std::optional<int> now = linuxConsoleShiftState(session_.keyboardFd());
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
  // The break keystroke counts as a key that went down.
  bool pressed = queueBreaks();
  pressed = drainDecoder(now) || pressed;
  for (;;) {
    std::optional<Nanos> until = earliest(deadline, decoder_.deadline());
    if (watchShift) until = earliest(until, now + ShiftPollInterval);
    const TerminalSession::Woken woken = session_.wait(until, {.terminal = true});
    now = clock_.now();
    pressed = queueBreaks() || pressed;
    if (woken.terminal) readTerminal(now);
    pressed = drainDecoder(now) || pressed;
    if (watchShift) pressed = shiftStateChanged() || pressed;
    if (pressed || (untilReply && replied_) || (deadline && now >= *deadline)) return pressed;
    if (woken.stalled) {
      stalled_ = true;  // nothing can be waited on
      return pressed;
    }
    // No key can come.
    if (session_.keyboardFd() < 0 && !deadline && queue_.empty()) return pressed;
  }
}

Key TerminalKeyboard::readKey() {
  for (;;) {
    queueBreaks();
    if (const std::optional<Key> key = queue_.take()) return *key;
    // Without a terminal no key can ever come: it has gone.
    if (session_.keyboardFd() < 0) throw EndRequest{EndRequest::Cause::HangUp};
    pump(std::nullopt);
  }
}

// Without a terminal only a signal can bring a key, so there is nothing to
// ask the system until one has come: redirected input is read byte by byte
// and asks this before every byte.
bool TerminalKeyboard::keyWaiting() {
  if (!queue_.empty()) return true;
  if (session_.keyboardFd() < 0 && !deferredEnd_ && !session_.signalsWaiting()) return false;
  pump(clock_.now());
  return !queue_.empty();
}

void TerminalKeyboard::flush() {
  pump(clock_.now());
  queue_.clear();
}

bool TerminalKeyboard::waitForPress(std::optional<Nanos> deadline) {
  if (!asked_) askTerminal();
  // Keys typed before the wait began are taken in first, however many
  // reads they fill; they do not end it.
  do {
    readFilled_ = false;
    pump(clock_.now());
  } while (readFilled_);
  if (session_.keyboardFd() < 0 && !deadline) return true;  // no key can ever come
  const bool pushedHere = pushed_ == 0;
  if (pushedHere) pushProtocol(WaitFlags);
  struct Pop {
    TerminalKeyboard& keyboard;
    bool active;
    ~Pop() {
      if (active) keyboard.popProtocol();
    }
  } pop{*this, pushedHere};
  if (shiftState_) shiftState_ = linuxConsoleShiftState(session_.keyboardFd());
  // Only a key or the deadline ends the wait; an answer of the terminal
  // that comes meanwhile does not.
  stalled_ = false;
  for (;;) {
    if (pump(deadline)) return true;
    if (deadline && clock_.now() >= *deadline) return false;
    if (stalled_ || (session_.keyboardFd() < 0 && !deadline)) return false;
  }
}

// Asks once, and waits a little for the answers: an answer to the flags
// question before the device attributes means the protocol is there. Keys
// typed meanwhile stay queued. The Linux console is asked nothing: it speaks
// none of this, and its modifier keys are read another way.
void TerminalKeyboard::askTerminal() {
  if (asked_) return;
  asked_ = true;
  if (session_.keyboardFd() < 0 || session_.displayFd() < 0 || shiftState_) return;
  decoder_.expectDeviceString(true);
  session_.send(TerminalQuestions);
  questionsOut_ = true;
  try {
    awaitAnswers(QueryTimeout);
  } catch (const EndRequest& request) {
    deferredEnd_ = request;  // told at the first use, when it can be answered
  }
}

void TerminalKeyboard::awaitAnswers(Nanos timeout) {
  const Nanos deadline = clock_.now() + timeout;
  while (!session_.answers().attributes && clock_.now() < deadline && session_.keyboardFd() >= 0 &&
         !stalled_) {
    pump(deadline, true);
  }
}

void TerminalKeyboard::turnOnXtermKeys() {
  if (xtermKeys_ || session_.keyboardFd() < 0) return;
  rescue::turnOn(XtermKeys);
  xtermKeys_ = true;
}

void TerminalKeyboard::turnOffXtermKeys() {
  if (!xtermKeys_) return;
  rescue::turnOff(XtermKeys);
  xtermKeys_ = false;
}

// Answers still owed are read before the terminal is given back. An end
// asked for meanwhile changes nothing: the program is ending already.
void TerminalKeyboard::awaitLateAnswers() {
  if (!questionsOut_ || session_.answers().attributes || session_.keyboardFd() < 0) return;
  try {
    awaitAnswers(LateAnswerTimeout);
  } catch (const EndRequest&) {
  }
}

void TerminalKeyboard::pushProtocol(int flags) {
  if (!session_.answers().keyboardProtocol || pushed_ != 0 || session_.keyboardFd() < 0) return;
  rescue::turnOn(protocol(pushSequence(flags)));
  pushed_ = flags;
}

void TerminalKeyboard::popProtocol() {
  if (pushed_ == 0) return;
  rescue::turnOff(protocol(pushSequence(pushed_)));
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
  turnOffXtermKeys();
  session_.leaveRawMode();
}

}  // namespace pelmora
