/*
 * Checks translateKeyEvent against one table of console key events, each row giving an event and
 * the keystroke it must become. Two tests walk the same table: the first sends the events as
 * presses and expects the row's key, the second turns them into releases and expects no key at
 * all, so a new row is tested in both directions. For Esc and Ctrl-Backspace, which Windows and
 * wine deliver differently, both forms have a row with the same expected keystroke.
 */
#include "platform/windows/key_translation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora::windows {
namespace {

constexpr std::uint32_t Shift = state::Shift;
// Rows that hold Ctrl use the left one, except one with RightCtrl that expects the same 3 for
// Ctrl-C: either side must count as Ctrl.
constexpr std::uint32_t Ctrl = state::LeftCtrl;
constexpr std::uint32_t RightCtrl = state::RightCtrl;
constexpr std::uint32_t Alt = state::LeftAlt;
// The console reports AltGr as right Alt together with left Ctrl. Its row, Q with the character @,
// expects a plain @ without Mod::Alt, so the pair must not be taken for a Ctrl or Alt shortcut
// when it types a character.
constexpr std::uint32_t AltGr = state::RightAlt | state::LeftCtrl;

struct Case {
  // Printed when a row fails; the loops go on to the next row, so this is what tells failures
  // apart.
  std::string what;
  KeyEvent event;
  // A charKey holds a byte of the code page, not a Unicode value: U+00E9 is expected as 0x82, and
  // a letter that has no such byte as Unrepresentable.
  std::optional<Key> key;  // nothing: a press that queues no keystroke
};

// Builds a press. A character of 0 is an event that brought none, so the keystroke must come from
// the virtual key and the control state: 'T' is 84, and with Ctrl alone it must give 84 - 64 = 20.
KeyEvent down(std::uint16_t virtualKey, char16_t character, std::uint32_t controlState = 0) {
  return KeyEvent{true, virtualKey, character, controlState};
}

// Key events as the Windows console and wine's console deliver them, with
// the keystroke each must become.
const std::vector<Case> Cases = {
    {"a letter", down('A', u'a'), Key::charKey('a')},
    {"a capital letter", down('A', u'A', Shift), Key::charKey('A')},
    {"a digit", down('1', u'1'), Key::charKey('1')},
    {"a blank", down(' ', u' '), Key::charKey(' ')},
    {"an accented letter", down(0xDE, u'\u00e9'), Key::charKey(0x82)},
    {"a letter the code page lacks", down(0, u'\u0141'), Key::namedKey(KeyCode::Unrepresentable)},
    {"wine's non-ASCII character", down(0, u'\u00fc'), Key::charKey(0x81)},
    {"first half of a character beyond the BMP", down(0, u'\xd83d'),
     Key::namedKey(KeyCode::Unknown)},
    {"second half of it", down(0, u'\xde00'), Key::namedKey(KeyCode::Unrepresentable)},
    {"AltGr types its character", down('Q', u'@', AltGr), Key::charKey('@')},
    {"Enter", down(vk::Return, u'\r'), Key::charKey(13)},
    {"Ctrl-Enter", down(vk::Return, u'\n', Ctrl), Key::namedKey(KeyCode::Enter, Mod::Ctrl)},
    {"Esc on Windows", down(vk::Escape, u'\x1b'), Key::charKey(27)},
    {"Esc under wine", down(vk::Escape, 0), Key::charKey(27)},
    {"Backspace", down(vk::Back, u'\b'), Key::namedKey(KeyCode::Backspace)},
    {"Ctrl-Backspace on Windows", down(vk::Back, u'\x7f', Ctrl),
     Key::namedKey(KeyCode::Backspace, Mod::Ctrl)},
    {"Ctrl-Backspace under wine", down(vk::Back, 0, Ctrl),
     Key::namedKey(KeyCode::Backspace, Mod::Ctrl)},
    {"Tab", down(vk::Tab, u'\t'), Key::charKey(9)},
    {"Shift-Tab", down(vk::Tab, u'\t', Shift), Key::namedKey(KeyCode::Tab, Mod::Shift)},
    {"Ctrl-C as a key", down('C', u'\x03', Ctrl), Key::charKey(3)},
    {"Ctrl-C with the right Ctrl", down('C', u'\x03', RightCtrl), Key::charKey(3)},
    {"Ctrl-letter without its character", down('T', 0, Ctrl), Key::charKey(20)},
    {"Ctrl-[", down(0xDB, u'\x1b', Ctrl), Key::charKey(27)},
    {"Ctrl-2", down('2', 0, Ctrl), Key::charKey(0)},
    {"Ctrl-Break", down(vk::Cancel, u'\x03', Ctrl), BreakKeystroke},
    {"Ctrl-Pause", down(vk::Pause, 0, Ctrl), BreakKeystroke},
    {"Pause alone", down(vk::Pause, 0), Key::namedKey(KeyCode::Break)},
    {"Alt-x", down('X', u'x', Alt), Key::charKey('x', Mod::Alt)},
    {"Alt-x without its character", down('X', 0, Alt), Key::charKey('x', Mod::Alt)},
    {"Alt-minus", down(0xBD, 0, Alt), Key::charKey('-', Mod::Alt)},
    {"Alt with a key of no character", down(0xDB, 0, Alt),
     Key::namedKey(KeyCode::Unknown, Mod::Alt)},
    {"Left", down(vk::Left, 0), Key::namedKey(KeyCode::Left)},
    {"Shift-Left is Left", down(vk::Left, 0, Shift), Key::namedKey(KeyCode::Left)},
    {"Ctrl-Left", down(vk::Left, 0, Ctrl | state::Enhanced),
     Key::namedKey(KeyCode::Left, Mod::Ctrl)},
    {"Ctrl-Right", down(vk::Right, 0, Ctrl), Key::namedKey(KeyCode::Right, Mod::Ctrl)},
    {"Home", down(vk::Home, 0), Key::namedKey(KeyCode::Home)},
    {"End", down(vk::End, 0), Key::namedKey(KeyCode::End)},
    {"Ctrl-End", down(vk::End, 0, Ctrl), Key::namedKey(KeyCode::End, Mod::Ctrl)},
    {"Ins", down(vk::Insert, 0), Key::namedKey(KeyCode::Ins)},
    {"Del", down(vk::Delete, 0), Key::namedKey(KeyCode::Del)},
    {"Up", down(vk::Up, 0), Key::namedKey(KeyCode::Up)},
    {"Down", down(vk::Down, 0), Key::namedKey(KeyCode::Down)},
    {"PgUp", down(vk::Prior, 0), Key::namedKey(KeyCode::PgUp)},
    {"PgDn", down(vk::Next, 0), Key::namedKey(KeyCode::PgDn)},
    {"F1", down(vk::F1, 0), Key::namedKey(KeyCode::F1)},
    {"Shift-F12", down(vk::F12, 0, Shift), Key::namedKey(KeyCode::F12, Mod::Shift)},
    {"Alt-F4", down(vk::F1 + 3, 0, Alt), Key::namedKey(KeyCode::F4, Mod::Alt)},
    {"the numeric keypad's digit", down(0x64, u'4'), Key::charKey('4')},
    {"an unknown key", down(0xFF, 0), Key::namedKey(KeyCode::Unknown)},
    {"Shift alone", down(vk::Shift, 0, Shift), std::nullopt},
    {"Ctrl alone", down(vk::Control, 0, Ctrl), std::nullopt},
    {"Alt alone", down(vk::Menu, 0, Alt), std::nullopt},
    {"right Shift by its own code", down(vk::LeftShift + 1, 0, Shift), std::nullopt},
    {"Caps Lock", down(vk::Capital, 0), std::nullopt},
};

TEST(WindowsKeyTranslation, EachKeyEventBecomesItsKeystroke) {
  for (const Case& c : Cases) {
    const KeyStroke stroke = translateKeyEvent(c.event);
    // Holds for rows without a key too: Shift alone is a press that queues nothing, so press and
    // key are checked separately.
    EXPECT_TRUE(stroke.press) << c.what;
    EXPECT_EQ(stroke.key, c.key) << c.what;
  }
}

TEST(WindowsKeyTranslation, ReleasesAreNoPresses) {
  for (const Case& c : Cases) {
    // A copy, because the table is constant and shared. Only the direction changes, so a keystroke
    // that vanishes does so because of the release.
    KeyEvent up = c.event;
    up.down = false;
    const KeyStroke stroke = translateKeyEvent(up);
    EXPECT_FALSE(stroke.press) << c.what;
    EXPECT_EQ(stroke.key, std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace pelmora::windows
