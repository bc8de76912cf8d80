#pragma once

#include <cstdint>
#include <optional>

#include "platform/key.hpp"
#include "platform/linux/control_sequence.hpp"
#include "platform/linux/key_decoder.hpp"

namespace pelmora {

// What the keys of a PC keyboard send through a terminal, in every encoding
// that terminals use, and the keys that those bytes and sequences stand for.
// The tables are all here, so that a new key or a new terminal's encoding
// goes in one place.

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

// The key for a typed character. Characters above 127 are looked up in the
// code page, and those that it shows for a control code are KeyCode::Glyph;
// one that it lacks is KeyCode::Unrepresentable, or
// KeyCode::Unknown when modifiers were held with it.
Key keyForCharacter(char32_t codePoint, std::uint8_t mods);

// The keys of the progressive keyboard protocol's
//   CSI key:shifted key:base layout key ; modifiers:event type ; text u
// for any of its flags: releases are dropped, repeats are keys, Shift, Ctrl
// and Alt pressed alone are KeyCode::Modifier, and text keys become the
// characters that a PC keyboard types for them (Ctrl-C is 3, Ctrl-Enter 10).
InputEvents progressiveKeys(const ControlSequence& seq);

// The key that a sequence stands for in the encodings that terminals use
// outside the progressive keyboard protocol: xterm and its relatives in both
// cursor key modes (with xterm's modifier parameter), VT100/VT220, rxvt, the
// Linux console, tmux and screen. Nothing when it is none of them.
std::optional<InputEvents> legacyKeys(const ControlSequence& seq);

}  // namespace pelmora
