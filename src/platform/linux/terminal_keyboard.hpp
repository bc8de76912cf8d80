#pragma once

#include <deque>
#include <optional>

#include "platform/keyboard.hpp"
#include "platform/linux/key_decoder.hpp"
#include "platform/linux/terminal_device.hpp"

namespace pelmora {

// The keyboard of a terminal in raw mode: bytes are decoded into keys as
// they arrive and kept in the program's own queue, so that a key can end a
// pause and still be typed into the next reply.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(TerminalDevice& device, Clock& clock);

  Key readKey() override;
  bool keyWaiting() override;
  void flush() override;
  bool waitForPress(std::optional<Nanos> deadline) override;
  void restore() override;

 private:
  // Takes in what the terminal has sent, waiting for it until `deadline`
  // (nothing: as long as it takes). Returns whether a key went down.
  bool pump(std::optional<Nanos> deadline);
  bool drainDecoder(Nanos now);
  void queue(const Key& key);

  TerminalDevice& device_;
  Clock& clock_;
  int fd_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
};

}  // namespace pelmora
