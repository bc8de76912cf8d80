#pragma once

#include <array>
#include <cstdint>

#include "platform/key.hpp"

namespace pelmora {

// What a keystroke does to the reply line.
enum class EditAction : std::uint8_t {
  Type,          // puts `character` into the line (through a group)
  Enter,         // ends the reply
  EraseLine,     // Esc, Ctrl-U
  EraseToEnd,    // Ctrl-End, Ctrl-E
  Backspace,     // Backspace, Ctrl-H
  Delete,        // Del
  Left,          // Left, Ctrl-]
  Right,         // Right, Ctrl-\ (types a blank at the end)
  Home,          // Home, Ctrl-K
  End,           // End, Ctrl-N
  WordLeft,      // Ctrl-Left, Ctrl-B
  WordRight,     // Ctrl-Right, Ctrl-F
  ToggleInsert,  // Ins, Ctrl-R
  Tab,           // Tab, Ctrl-I
  Overwrite,     // Ctrl-Enter, Ctrl-J: nothing but leaving insert mode
  ToggleLabels,  // Ctrl-T
  Break,         // Ctrl-C, Ctrl-Break
  Refuse,        // a beep and nothing else
  Silent,        // F1 to F12 alone: nothing, but the key still reaches the editor
  Ignore,        // a key the editor does not know: not even the pending group notices it
};

struct KeyAction {
  EditAction action;
  std::uint8_t character = 0;  // for EditAction::Type
};

// The control characters, each with the editing action it stands for; the
// ones that no action claims are characters of the reply.
inline constexpr std::array<EditAction, 32> ControlActions = [] {
  std::array<EditAction, 32> t{};
  t.fill(EditAction::Type);
  t[0] = EditAction::Refuse;  // Ctrl-2
  t[2] = EditAction::WordLeft;
  t[3] = EditAction::Break;
  t[5] = EditAction::EraseToEnd;
  t[6] = EditAction::WordRight;
  t[7] = EditAction::Refuse;
  t[8] = EditAction::Backspace;
  t[9] = EditAction::Tab;
  t[10] = EditAction::Overwrite;
  t[11] = EditAction::Home;
  t[12] = EditAction::Refuse;
  t[13] = EditAction::Enter;
  t[14] = EditAction::End;
  t[18] = EditAction::ToggleInsert;
  t[20] = EditAction::ToggleLabels;
  t[21] = EditAction::EraseLine;
  t[27] = EditAction::EraseLine;
  t[28] = EditAction::Right;
  t[29] = EditAction::Left;
  t[30] = EditAction::Refuse;
  t[31] = EditAction::Refuse;
  return t;
}();

// What the plain key of a character does, without modifiers: what a byte
// of redirected input does.
inline KeyAction classifyByte(std::uint8_t c) {
  if (c < ControlActions.size()) {
    const EditAction a = ControlActions[c];
    return a == EditAction::Type ? KeyAction{a, c} : KeyAction{a, 0};
  }
  return KeyAction{EditAction::Type, c};
}

// What any other key does.
KeyAction classifyOtherKey(const Key& key);

// The plain keys of characters, nearly all of typing and all of redirected
// input, are told here, so that a long run of typed-ahead input makes no
// call for each key.
inline KeyAction classifyKey(const Key& key) {
  if (key.code == KeyCode::Character && key.modifiers == Mod::None) {
    return classifyByte(key.character);
  }
  return classifyOtherKey(key);
}

}  // namespace pelmora
