#pragma once

#include <cstdint>

namespace pelmora {

// A keystroke as the keyboard reports it, independent of how the terminal
// encoded it. Plain bytes (including control characters such as 13 for Enter
// or 27 for Esc) arrive as KeyCode::Character; named keys are reported only
// for keys that no single character stands for.
enum class KeyCode : std::uint8_t {
  Character,  // `character` holds the code, 0 to 255
  Backspace,  // the terminal's erase key
  Tab,        // only with modifiers (Shift-Tab); a plain Tab is character 9
  Enter,      // only with modifiers (Ctrl-Enter); a plain Enter is character 13
  Esc,        // only with modifiers; a plain Esc is character 27
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Ins,
  Del,
  PgUp,
  PgDn,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Break,     // the Pause/Break key; with Ctrl it is Ctrl-Break
  Modifier,  // Shift, Ctrl or Alt pressed on its own
  // A character that arrived as text and whose code is also a control
  // character's (a heart is 3, a note 13): `character` holds the code. It is
  // a character of the reply, never the control key, so that pasting what
  // the screen shows is harmless.
  Glyph,
  Unrepresentable,  // a typed character that the code page lacks: refused
  Unknown,          // a sequence the decoder could not place: ignored by the editor
};

namespace Mod {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Shift = 1;
inline constexpr std::uint8_t Alt = 2;
inline constexpr std::uint8_t Ctrl = 4;
}  // namespace Mod

struct Key {
  KeyCode code = KeyCode::Unknown;
  std::uint8_t character = 0;  // for KeyCode::Character
  std::uint8_t modifiers = Mod::None;

  static constexpr Key charKey(std::uint8_t c, std::uint8_t mods = Mod::None) {
    return Key{KeyCode::Character, c, mods};
  }
  static constexpr Key glyphKey(std::uint8_t c, std::uint8_t mods = Mod::None) {
    return Key{KeyCode::Glyph, c, mods};
  }
  static constexpr Key namedKey(KeyCode code, std::uint8_t mods = Mod::None) {
    return Key{code, 0, mods};
  }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// The keystroke that the break key (Ctrl-Break, or an interrupt from outside)
// leaves in the queue; a prompt reads it as Ctrl-C.
inline constexpr Key BreakKeystroke = Key::namedKey(KeyCode::Break, Mod::Ctrl);

}  // namespace pelmora
