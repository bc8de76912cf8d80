#pragma once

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

KeyAction classifyKey(Key key);

}  // namespace pelmora
