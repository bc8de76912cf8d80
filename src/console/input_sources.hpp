#pragma once

#include "console/key_source.hpp"
#include "platform/keyboard.hpp"
#include "platform/standard_streams.hpp"

namespace pelmora {

// Keys as the keyboard queues them.
class KeyboardSource : public KeySource {
 public:
  explicit KeyboardSource(Keyboard& keyboard) : keyboard_(keyboard) {}
  std::optional<Key> next() override { return keyboard_.readKey(); }
  bool waiting() override { return keyboard_.keyWaiting(); }

 private:
  Keyboard& keyboard_;
};

// Standard input that is not the console: each byte is the key that types
// that character. The break key still counts, since it is queued on the
// keyboard whatever standard input is; the streams come back without a byte
// when a key is pressed, so that the break is read at once even while the
// input sends nothing.
class RedirectedInputSource : public KeySource {
 public:
  RedirectedInputSource(StandardStreams& streams, Keyboard& keyboard)
      : streams_(streams), keyboard_(keyboard) {}
  std::optional<Key> next() override;
  // Bytes are there as fast as they can be read, so a group fills up
  // before it goes into the line.
  bool waiting() override { return true; }

 private:
  StandardStreams& streams_;
  Keyboard& keyboard_;
};

}  // namespace pelmora
