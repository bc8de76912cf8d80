#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/key.hpp"
#include "platform/linux/control_sequence.hpp"

namespace pelmora {

// Whether a key went down, repeats while held, or came up; terminals report
// the last two only under the progressive keyboard protocol.
enum class KeyEventType : std::uint8_t { Press, Repeat, Release };

// The modifier field of a key sequence: "1 + bits" (Shift 1, Alt 2, Ctrl 4,
// then Super or Meta 8, Hyper 16, Meta 32, Caps Lock 64, Num Lock 128),
// optionally followed by ":event type".
struct KeyModifiers {
  std::uint8_t mods = Mod::None;  // the Shift, Alt and Ctrl bits of the key
  bool capsLock = false;
  // False when a modifier that a PC keyboard lacks (Super, Hyper, Meta) is
  // held, or the field holds a value that no terminal sends: the key is then
  // none that the program knows.
  bool known = true;
  KeyEventType event = KeyEventType::Press;
};

KeyModifiers modifiersOf(const ControlSequence& seq, std::size_t field);

}  // namespace pelmora
