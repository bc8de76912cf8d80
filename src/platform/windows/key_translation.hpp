#pragma once

#include <cstdint>
#include <optional>

#include "platform/key.hpp"

namespace pelmora::windows {

// One key event of the Windows console, as ReadConsoleInputW reports it,
// in plain types so that the translation can be tested anywhere.
struct KeyEvent {
  bool down = true;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;          // UTF-16 unit; 0 when the key types none
  std::uint32_t controlState = 0;  // the console's dwControlKeyState bits
};

// What one key event means to the program: whether it is a press at all
// (key releases are not), and the keystroke it queues; a press of Shift,
// Ctrl or Alt alone queues none.
struct KeyStroke {
  bool press = false;
  std::optional<Key> key;
};

// The console's own numbers for the keys and modifier states that matter.
namespace vk {
inline constexpr std::uint16_t Cancel = 0x03;  // Ctrl-Break
inline constexpr std::uint16_t Back = 0x08;
inline constexpr std::uint16_t Tab = 0x09;
inline constexpr std::uint16_t Return = 0x0D;
inline constexpr std::uint16_t Shift = 0x10;
inline constexpr std::uint16_t Control = 0x11;
inline constexpr std::uint16_t Menu = 0x12;  // Alt
inline constexpr std::uint16_t Pause = 0x13;
inline constexpr std::uint16_t Capital = 0x14;
inline constexpr std::uint16_t Escape = 0x1B;
inline constexpr std::uint16_t Prior = 0x21;  // PgUp
inline constexpr std::uint16_t Next = 0x22;   // PgDn
inline constexpr std::uint16_t End = 0x23;
inline constexpr std::uint16_t Home = 0x24;
inline constexpr std::uint16_t Left = 0x25;
inline constexpr std::uint16_t Up = 0x26;
inline constexpr std::uint16_t Right = 0x27;
inline constexpr std::uint16_t Down = 0x28;
inline constexpr std::uint16_t Insert = 0x2D;
inline constexpr std::uint16_t Delete = 0x2E;
inline constexpr std::uint16_t LeftWin = 0x5B;
inline constexpr std::uint16_t RightWin = 0x5C;
inline constexpr std::uint16_t Apps = 0x5D;
inline constexpr std::uint16_t F1 = 0x70;
inline constexpr std::uint16_t F12 = 0x7B;
inline constexpr std::uint16_t NumLock = 0x90;
inline constexpr std::uint16_t Scroll = 0x91;
inline constexpr std::uint16_t LeftShift = 0xA0;
inline constexpr std::uint16_t RightMenu = 0xA5;
}  // namespace vk

namespace state {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
inline constexpr std::uint32_t Shift = 0x0010;
inline constexpr std::uint32_t Enhanced = 0x0100;
}  // namespace state

// The keystroke of one key event, by virtual-key code and modifiers first
// and by the character only where the key types one: Esc and Ctrl-Backspace
// come with characters that differ between consoles (0 or 27, 0 or 127).
KeyStroke translateKeyEvent(const KeyEvent& event);

}  // namespace pelmora::windows
