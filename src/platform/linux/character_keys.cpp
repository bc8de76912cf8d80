/*
 * Turns bytes, typed characters and key codes into Key values, so that one keystroke gives the
 * same Key whichever way it reached the decoder. Enter, Tab, Esc and Backspace go through one
 * table, in which a modifier can change what is typed; other bytes keep their code and carry the
 * modifiers beside it. A second table, built at compile time, gives the control character for Ctrl
 * with a key. The functions share only these constant tables, so they can be called in any order.
 */
#include "platform/linux/character_keys.hpp"

#include <array>

#include "platform/cp437.hpp"

namespace pelmora {

namespace {

struct C0Key {
  KeyCode code;
  // When false, Shift is dropped before the lookup and is missing from a named result too.
  bool shiftCounts;  // Shift-Enter is Enter on a PC keyboard, Shift-Tab is not Tab
  Key alone;
  Key withCtrl;
};

constexpr std::array<C0Key, 4> C0Keys = {{
    {KeyCode::Enter, false, Key::Char(13), Key::Char(10)},
    {KeyCode::Tab, true, Key::Char(9), Key::Named(KeyCode::Tab, Mod::Ctrl)},
    {KeyCode::Esc, false, Key::Char(27), Key::Named(KeyCode::Esc, Mod::Ctrl)},
    {KeyCode::Backspace, false, Key::Named(KeyCode::Backspace), Key::Char(127)},
}};

// Marks keys without a control character; 0 cannot, since Ctrl-Space types it.
constexpr std::uint8_t NoControl = 0xFF;

// The control characters that terminals agree on for Ctrl with a key; the
// digits and signs among them follow the VT100's keyboard.
constexpr std::array<std::uint8_t, 128> ControlCharacters = [] {
  std::array<std::uint8_t, 128> t{};
  t.fill(NoControl);
  // Both cases map alike: 'm' and 'M' give 13.
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 1);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 1);
  t[' '] = 0;
  t['@'] = 0;
  t['2'] = 0;
  t['['] = 27;
  t['3'] = 27;
  t['\\'] = 28;
  t['4'] = 28;
  t[']'] = 29;
  t['5'] = 29;
  t['^'] = 30;
  t['6'] = 30;
  t['~'] = 30;
  t['_'] = 31;
  t['-'] = 31;  // Ctrl-minus is Ctrl-_ on a PC keyboard
  t['7'] = 31;
  t['/'] = 31;
  t['8'] = 127;
  t['?'] = 127;
  return t;
}();

// Byte 8 is Ctrl-H, never the Backspace key.
constexpr std::uint8_t NoEraseCharacter = 8;

KeyCode c0KeyOfByte(std::uint8_t byte, std::uint8_t eraseCharacter) {
  // An erase character of 8 never matches, so byte 8 stays a character even on a terminal that
  // erases with it.
  if (byte == eraseCharacter && byte != 8) return KeyCode::Backspace;
  switch (byte) {
    case 13:
      return KeyCode::Enter;
    case 9:
      return KeyCode::Tab;
    case 27:
      return KeyCode::Esc;
    default:
      return KeyCode::Character;
  }
}

}  // namespace

Key keyForC0Key(KeyCode code, std::uint8_t mods) {
  for (const C0Key& k : C0Keys) {
    if (k.code != code) continue;
    // Shift-Ctrl-Enter is 5, which becomes 4 without Shift and so types 10; Shift-Tab stays 1 and
    // comes out as the named Tab with Shift.
    const auto held = static_cast<std::uint8_t>(k.shiftCounts ? mods : mods & ~Mod::Shift);
    if (held == Mod::None) return k.alone;
    if (held == Mod::Ctrl) return k.withCtrl;
    return Key::Named(code, held);
  }
  return Key::Named(KeyCode::Unknown);
}

Key keyForByte(std::uint8_t byte, std::uint8_t mods, std::uint8_t eraseCharacter) {
  const KeyCode c0 = c0KeyOfByte(byte, eraseCharacter);
  if (c0 != KeyCode::Character) return keyForC0Key(c0, mods);
  return Key::Char(byte, mods);
}

Key withModifiers(Key key, std::uint8_t mods) {
  const auto all = static_cast<std::uint8_t>(key.modifiers | mods);
  switch (key.code) {
    case KeyCode::Character: {
      // The erase character is not known here, so a character 127 stays a character and is not
      // turned into Backspace.
      const KeyCode c0 = c0KeyOfByte(key.character, NoEraseCharacter);
      return c0 == KeyCode::Character ? Key::Char(key.character, all) : keyForC0Key(c0, all);
    }
    case KeyCode::Unknown:
      return key;
    case KeyCode::Glyph:
      return Key::Glyph(key.character, all);
    case KeyCode::Unrepresentable:
      // As keyForCharacter has it: with a modifier it is no typing at all.
      return all == Mod::None ? key : Key::Named(KeyCode::Unknown);
    default:
      return Key::Named(key.code, all);
  }
}

std::optional<std::uint8_t> controlCharacterFor(char32_t key) {
  // The size test comes first, as it keeps a code point above 127 from indexing past the table.
  if (key >= ControlCharacters.size() || ControlCharacters[key] == NoControl) return std::nullopt;
  return ControlCharacters[key];
}

Key keyForCharacter(char32_t codePoint, std::uint8_t mods) {
  // ASCII skips the code page, and a control code here stays a Character, never a Glyph.
  if (codePoint < 0x80) return Key::Char(static_cast<std::uint8_t>(codePoint), mods);
  if (const auto code = cp437::codeFor(codePoint)) {
    return *code < ' ' ? Key::Glyph(*code, mods) : Key::Char(*code, mods);
  }
  return Key::Named(mods == Mod::None ? KeyCode::Unrepresentable : KeyCode::Unknown);
}

}  // namespace pelmora
