#pragma once

#include <cstdint>
#include <optional>

#include "platform/key.hpp"

namespace pelmora {

// The key for one byte that the terminal sent on its own, or after an ESC
// (then `mods` is Mod::Alt). Control characters stay characters, except the
// terminal's erase character, which is the Backspace key; Enter, Tab and Esc
// with modifiers become named keys.
Key keyForByte(std::uint8_t byte, std::uint8_t mods, std::uint8_t eraseCharacter);

// Enter, Tab, Esc or Backspace pressed with `mods`: the character a PC
// keyboard types for it (Ctrl-Enter is the Ctrl-J row, Ctrl-Backspace types
// 127), or the named key with its modifiers. Shift changes only Tab.
Key keyForC0Key(KeyCode code, std::uint8_t mods);

// A key with further modifiers held: Alt with Enter is the named key, Alt
// with a character the character with Alt, and a character that the code
// page lacks, held with a modifier, KeyCode::Unknown.
Key withModifiers(Key key, std::uint8_t mods);

// The control character that Ctrl types together with the key whose
// unshifted character is `key` (Ctrl-A is 1, Ctrl-2 is 0, Ctrl-[ is 27);
// nothing for keys that Ctrl leaves alone.
std::optional<std::uint8_t> controlCharacterFor(char32_t key);

// The key for a typed character. Characters above 127 are looked up in the
// code page, and those that it shows for a control code are KeyCode::Glyph;
// one that it lacks is KeyCode::Unrepresentable, or
// KeyCode::Unknown when modifiers were held with it.
Key keyForCharacter(char32_t codePoint, std::uint8_t mods);

}  // namespace pelmora
