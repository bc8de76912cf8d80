/*
 * Splits the modifier field of a key sequence into PC modifiers, Caps Lock and event type,
 * clearing `known` for foreign modifiers and values out of range.
 */
#include "platform/linux/key_modifiers.hpp"

namespace pelmora {

namespace {

constexpr int PcModifierBits = 0x07;       // Shift, Alt, Ctrl
constexpr int ForeignModifierBits = 0x38;  // Super, Hyper, Meta
constexpr int CapsLockBit = 0x40;
constexpr int LargestField = 1 + 0xFF;

KeyEventType eventTypeOf(int value) {
  if (value == 2) return KeyEventType::Repeat;
  if (value == 3) return KeyEventType::Release;
  return KeyEventType::Press;
}

}  // namespace

KeyModifiers modifiersOf(const ControlSequence& seq, std::size_t field) {
  KeyModifiers m;
  // Set before the early returns, so that a release stays a release even when `known` ends up
  // false.
  m.event = eventTypeOf(seq.value(field, 1));
  const int value = seq.valueOr(field, 1);
  if (value == 0) return m;  // like an empty field: no modifiers
  if (value < 0 || value > LargestField) {
    m.known = false;
    return m;
  }
  // A field of 69 gives 68 (0x44), Ctrl with Caps Lock; Num Lock (128) passes the range check but
  // is dropped.
  const int bits = value - 1;
  m.mods = static_cast<std::uint8_t>(bits & PcModifierBits);
  m.capsLock = (bits & CapsLockBit) != 0;
  m.known = (bits & ForeignModifierBits) == 0;
  return m;
}

}  // namespace pelmora
