#pragma once

#include <cstdint>
#include <optional>

#include "platform/end_request.hpp"
#include "platform/key.hpp"

namespace pelmora {

// Monotonic time in nanoseconds, on the clock's own scale.
using Nanos = std::int64_t;

// A queue of keystrokes in the order they were pressed.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Takes the next key, waiting for one.
  virtual Key readKey() = 0;
  // Whether a key is waiting, without taking it.
  virtual bool keyWaiting() = 0;
  // Empties the queue.
  virtual void flush() = 0;
  // Waits until a key goes down (modifier keys alone included, where the
  // terminal can tell) or the deadline passes. The key stays queued, unless it
  // produced no keystroke (a modifier alone). Keys already queued when the
  // wait starts do not end it. Returns whether a key went down.
  virtual bool waitForPress(std::optional<Nanos> deadline) = 0;

  // Called around a prompt, so that terminal modes that only a prompt needs
  // are on for as short a time as possible.
  virtual void beginReply() {}
  virtual void endReply() {}

  virtual void restore() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanos now() = 0;
};

}  // namespace pelmora
