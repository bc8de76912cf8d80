#include "platform/windows/console_keyboard.hpp"

#include <algorithm>

#include "platform/wait_millis.hpp"
#include "platform/windows/key_translation.hpp"

namespace pelmora {

namespace {

constexpr DWORD RecordsAtOnce = 64;

// Keys come one by one, not as lines, unechoed, and Ctrl-C is a key rather
// than an interruption; nothing but keys is reported.
constexpr DWORD ModesTakenAway = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                 ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | 0x0200;  // VT input

DWORD waitTimeout(std::optional<Nanos> deadline, Nanos now) {
  const std::optional<std::int64_t> millis = waitMillis(deadline, now);
  return millis ? static_cast<DWORD>(*millis) : INFINITE;
}

}  // namespace

ConsoleKeyboard::ConsoleKeyboard(HANDLE input, Clock& clock, ControlEvents& events)
    : input_(input), clock_(clock), events_(events) {
  if (input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &foundMode_)) {
    modeFound_ = true;
    SetConsoleMode(input_, foundMode_ & ~ModesTakenAway);
  } else {
    input_ = INVALID_HANDLE_VALUE;
  }
}

void ConsoleKeyboard::restore() {
  if (modeFound_ && input_ != INVALID_HANDLE_VALUE) SetConsoleMode(input_, foundMode_);
}

bool ConsoleKeyboard::takeControlEvents() {
  const ControlEvents::Pending pending = events_.take();
  for (int i = 0; i < pending.interrupts; ++i) queue_.push(Key::charKey(3));
  for (int i = 0; i < pending.breaks; ++i) queue_.push(BreakKeystroke);
  if (pending.close && !endRequested_) {
    endRequested_ = true;
    throw EndRequest{EndRequest::Cause::HangUp};  // the console closes, or the session ends
  }
  return pending.interrupts > 0 || pending.breaks > 0;
}

bool ConsoleKeyboard::readEvents() {
  if (input_ == INVALID_HANDLE_VALUE) return false;
  DWORD available = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &available) || available == 0) return false;
  INPUT_RECORD records[RecordsAtOnce];
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, records, RecordsAtOnce, &read)) return false;
  bool pressed = false;
  for (DWORD i = 0; i < read; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    const windows::KeyStroke stroke = windows::translateKeyEvent(
        windows::KeyEvent{k.bKeyDown != 0, k.wVirtualKeyCode,
                          static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
    pressed = pressed || stroke.press;
    if (!stroke.key) continue;
    for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) queue_.push(*stroke.key);
  }
  return pressed;
}

// Keys the console holds come before a control event taken in with them:
// they were typed first.
bool ConsoleKeyboard::pump(std::optional<Nanos> deadline) {
  bool pressed = readEvents();
  pressed = takeControlEvents() || pressed;
  if (pressed) return true;
  HANDLE handles[2] = {events_.event(), input_};
  const DWORD count = input_ != INVALID_HANDLE_VALUE ? 2 : 1;
  WaitForMultipleObjects(count, handles, FALSE, waitTimeout(deadline, clock_.now()));
  pressed = readEvents();
  return takeControlEvents() || pressed;
}

Key ConsoleKeyboard::readKey() {
  for (;;) {
    if (const std::optional<Key> key = queue_.take()) return *key;
    pump(std::nullopt);
  }
}

bool ConsoleKeyboard::keyWaiting() {
  if (queue_.empty()) pump(clock_.now());
  return !queue_.empty();
}

void ConsoleKeyboard::flush() {
  pump(clock_.now());
  queue_.clear();
}

bool ConsoleKeyboard::waitForPress(std::optional<Nanos> deadline) {
  // Keys typed before the wait began are taken in first; they do not end it.
  pump(clock_.now());
  if (input_ == INVALID_HANDLE_VALUE && !deadline) return true;  // no key can ever come
  for (;;) {
    if (pump(deadline)) return true;
    if (deadline && clock_.now() >= *deadline) return false;
  }
}

}  // namespace pelmora
