#include "platform/linux/terminal_rescue.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/linux/write_without_waiting.hpp"

namespace pelmora::rescue {

namespace {

constexpr std::size_t PieceCapacity = 64;
constexpr int SlotCount = static_cast<int>(Slot::Count);

struct Piece {
  char bytes[PieceCapacity];
  std::size_t length = 0;
};

struct SlotState {
  Piece undo;
  Piece redo;
  bool active = false;
  // While the terminal is given back: the mode is off there, so its redo is
  // due at the resume.
  bool offOnTerminal = false;
};

// The one state that signal handlers share with the program: the program
// changes it only with signals blocked; handlers read it, and change no
// more than whether the terminal is given back.
struct State {
  int fd = -1;
  int outFd = -1;
  termios found{};
  termios raw{};
  bool haveSettings = false;
  SlotState slots[SlotCount];
  // Set from the undo of a stop up to the resume: the program's modes are
  // not on the terminal then.
  std::atomic<bool> handedBack{false};
  std::atomic<int> cursorLine{0};
  std::atomic<int> cursorColumn{0};
  // Read and set by the program alone: handlers never wait anyway.
  bool outputGivenUp = false;
};

State state;

void (*armHook)(bool) = nullptr;
bool armed = false;

// Tells the hook when there comes to be something to put back, or nothing
// any more. Called with signals blocked.
void rearm() {
  bool needed = state.haveSettings;
  for (const SlotState& s : state.slots) needed = needed || s.active;
  if (needed == armed) return;
  armed = needed;
  if (armHook) armHook(needed);
}

// Blocks every signal for as long as it lives, so that no handler sees a
// half-changed state.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

void copyInto(Piece& piece, std::string_view bytes) {
  piece.length = bytes.size() < PieceCapacity ? bytes.size() : PieceCapacity;
  std::memcpy(piece.bytes, bytes.data(), piece.length);
}

// The program's own writes of modes wait for the terminal, as all its
// output does, until that output is given up.
void writeForProgram(std::string_view bytes) {
  if (state.outputGivenUp) {
    writeWithoutWaiting(state.outFd, bytes.data(), bytes.size());
    return;
  }
  while (!bytes.empty() && state.outFd >= 0) {
    const ssize_t n = ::write(state.outFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A handler's writes: whether every byte went.
bool writeFromHandler(const char* bytes, std::size_t length) {
  return writeWithoutWaiting(state.outFd, bytes, length);
}

bool writePiece(const Piece& piece) {
  return writeFromHandler(piece.bytes, piece.length);
}

// Formats a positive number without the library, which handlers may not call.
std::size_t formatNumber(int value, char* out) {
  char digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < sizeof digits);
  for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

void writeCursorBelowLastOutput() {
  const int line = state.cursorLine.load(std::memory_order_relaxed);
  const int column = state.cursorColumn.load(std::memory_order_relaxed);
  if (line <= 0 || column <= 0) return;
  char sequence[40] = "\x1b[";
  std::size_t length = 2;
  length += formatNumber(line, sequence + length);
  sequence[length++] = ';';
  length += formatNumber(column, sequence + length);
  sequence[length++] = 'H';
  sequence[length++] = '\r';
  sequence[length++] = '\n';
  writeFromHandler(sequence, length);
}

// `when` is TCSANOW where nothing may wait: in a handler, and once the
// output is given up; otherwise the output written so far goes out under
// the settings it was written for.
void setSettings(const termios& settings, int when) {
  while (::tcsetattr(state.fd, when, &settings) < 0 && errno == EINTR) {
  }
}

int programSettingsChange() {
  return state.outputGivenUp ? TCSANOW : TCSADRAIN;
}

}  // namespace

void enterSettings(int fd, const termios& found, const termios& raw) {
  SignalsBlocked blocked;
  state.fd = fd;
  state.found = found;
  state.raw = raw;
  state.haveSettings = true;
  if (!state.handedBack.load()) setSettings(raw, programSettingsChange());
  rearm();
}

void leaveSettings() {
  SignalsBlocked blocked;
  if (state.haveSettings) setSettings(state.found, programSettingsChange());
  state.haveSettings = false;
  rearm();
}

// The calls below change what a handler may read, so they hold signals off
// while they do; a call that would change nothing returns first, which is
// what a run without a terminal makes of them.
void keepOutput(int fd) {
  if (fd == state.outFd) return;
  SignalsBlocked blocked;
  state.outFd = fd;
}

void keepUndo(Slot slot, std::string_view undo, std::string_view redo) {
  SignalsBlocked blocked;
  SlotState& s = state.slots[static_cast<int>(slot)];
  copyInto(s.undo, undo);
  copyInto(s.redo, redo);
  s.active = true;
  rearm();
}

void dropUndo(Slot slot) {
  if (!state.slots[static_cast<int>(slot)].active) return;
  SignalsBlocked blocked;
  state.slots[static_cast<int>(slot)].active = false;
  rearm();
}

// No handler reads the hook: only the arming itself needs signals held.
void onArmed(void (*arm)(bool needed)) {
  armHook = arm;
  if (!armed || !arm) return;
  SignalsBlocked blocked;
  arm(true);
}

void turnOn(const Mode& mode) {
  SignalsBlocked blocked;
  const bool handedBack = state.handedBack.load();
  if (!handedBack) writeForProgram(mode.set);
  SlotState& s = state.slots[static_cast<int>(mode.slot)];
  copyInto(s.undo, mode.undo);
  copyInto(s.redo, mode.set);
  s.active = true;
  s.offOnTerminal = handedBack;
  rearm();
}

void turnOff(const Mode& mode) {
  SignalsBlocked blocked;
  if (!state.handedBack.load()) writeForProgram(mode.undo);
  state.slots[static_cast<int>(mode.slot)].active = false;
  rearm();
}

void noteCursor(int line, int column) {
  state.cursorLine.store(line, std::memory_order_relaxed);
  state.cursorColumn.store(column, std::memory_order_relaxed);
}

namespace {

bool inForeground() {
  return state.fd < 0 || ::tcgetpgrp(state.fd) == ::getpgrp();
}

}  // namespace

// The owners in order, then in the reverse order: what the stop undid
// last is what the continue turns on first.
void giveBack() {
  if (state.handedBack.exchange(true)) return;
  const int saved = errno;
  bool wrote = false;
  for (int i = 0; i < SlotCount; ++i) {
    SlotState& s = state.slots[i];
    if (!s.active) continue;
    s.offOnTerminal = writePiece(s.undo);
    wrote = true;
  }
  if (wrote) writeCursorBelowLastOutput();
  if (state.haveSettings) setSettings(state.found, TCSANOW);
  errno = saved;
}

// In the background the terminal is the shell's: taking it would stop the
// program again at once. It is taken when the shell gives it back.
bool takeBack() {
  const int saved = errno;
  if (!inForeground()) {
    errno = saved;
    return false;
  }
  if (state.haveSettings) setSettings(state.raw, TCSANOW);
  const bool resumed = state.handedBack.exchange(false);
  for (int i = SlotCount - 1; resumed && i >= 0; --i) {
    const SlotState& s = state.slots[i];
    if (s.active && s.offOnTerminal) writePiece(s.redo);
  }
  errno = saved;
  return resumed;
}

// The terminal is given back before anything of the group stops: the shell
// sets the terminal for itself once it sees the job stopped, and nothing of
// the program's may come after that.
void stopJob() {
  SignalsBlocked blocked;
  giveBack();
  ::kill(0, SIGTSTP);
}

bool holdsTerminal() {
  const int saved = errno;
  const bool holds = !state.handedBack.load() && inForeground();
  errno = saved;
  return holds;
}

void giveUpOutput() {
  state.outputGivenUp = true;
}

bool outputGivenUp() {
  return state.outputGivenUp;
}

}  // namespace pelmora::rescue
