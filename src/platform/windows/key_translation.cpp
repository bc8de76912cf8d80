#include "platform/windows/key_translation.hpp"

#include "platform/cp437.hpp"

namespace pelmora::windows {

namespace {

constexpr std::uint16_t LetterA = 'A';
constexpr std::uint16_t LetterZ = 'Z';
constexpr std::uint16_t DigitTwo = '2';
constexpr std::uint16_t OemPlus = 0xBB;   // the = and + key
constexpr std::uint16_t OemMinus = 0xBD;  // the - and _ key

std::uint8_t modifiersOf(std::uint32_t controlState) {
  std::uint8_t mods = Mod::None;
  if (controlState & state::Shift) mods |= Mod::Shift;
  if (controlState & (state::LeftCtrl | state::RightCtrl)) mods |= Mod::Ctrl;
  if (controlState & (state::LeftAlt | state::RightAlt)) mods |= Mod::Alt;
  return mods;
}

// Keys that go down without typing anything: the modifiers (on either side)
// and the lock and system keys.
bool typesNothing(std::uint16_t key) {
  switch (key) {
    case vk::Shift:
    case vk::Control:
    case vk::Menu:
    case vk::Capital:
    case vk::NumLock:
    case vk::Scroll:
    case vk::LeftWin:
    case vk::RightWin:
    case vk::Apps:
      return true;
    default:
      return key >= vk::LeftShift && key <= vk::RightMenu;
  }
}

std::optional<KeyCode> movementKey(std::uint16_t key) {
  switch (key) {
    case vk::Prior:
      return KeyCode::PgUp;
    case vk::Next:
      return KeyCode::PgDn;
    case vk::End:
      return KeyCode::End;
    case vk::Home:
      return KeyCode::Home;
    case vk::Left:
      return KeyCode::Left;
    case vk::Up:
      return KeyCode::Up;
    case vk::Right:
      return KeyCode::Right;
    case vk::Down:
      return KeyCode::Down;
    case vk::Insert:
      return KeyCode::Ins;
    case vk::Delete:
      return KeyCode::Del;
    default:
      return std::nullopt;
  }
}

// Keys with a meaning of their own, whatever character the console adds.
std::optional<Key> namedKey(std::uint16_t key, std::uint8_t mods) {
  const std::uint8_t ctrlAlt = mods & (Mod::Ctrl | Mod::Alt);
  if (key == vk::Cancel) return BreakKeystroke;
  if (key == vk::Pause)
    return (mods & Mod::Ctrl) ? BreakKeystroke : Key::namedKey(KeyCode::Break, mods);
  if (key >= vk::F1 && key <= vk::F12) {
    return Key::namedKey(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - vk::F1)),
                         mods);
  }
  // Shift with a movement key is the key itself, as on a PC keyboard.
  if (const std::optional<KeyCode> code = movementKey(key)) return Key::namedKey(*code, ctrlAlt);
  switch (key) {
    case vk::Back:
      return Key::namedKey(KeyCode::Backspace, ctrlAlt);
    case vk::Tab:
      return mods == Mod::None ? Key::charKey(9) : Key::namedKey(KeyCode::Tab, mods);
    case vk::Return:
      return ctrlAlt == Mod::None ? Key::charKey(13) : Key::namedKey(KeyCode::Enter, ctrlAlt);
    case vk::Escape:
      return ctrlAlt == Mod::None ? Key::charKey(27) : Key::namedKey(KeyCode::Esc, ctrlAlt);
    default:
      return std::nullopt;
  }
}

// The character of Alt with a key: the letter or digit on it, in lower case
// as typed, or the minus or equals sign.
std::optional<std::uint8_t> altCharacter(std::uint16_t key, char16_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  if (key >= LetterA && key <= LetterZ) return static_cast<std::uint8_t>(key - LetterA + 'a');
  if (key >= '0' && key <= '9') return static_cast<std::uint8_t>(key);
  if (key == OemMinus) return '-';
  if (key == OemPlus) return '=';
  return std::nullopt;
}

Key characterKey(const KeyEvent& event, std::uint8_t mods) {
  const char16_t c = event.character;
  const std::uint16_t key = event.virtualKey;
  // AltGr (right Alt, which the console reports with left Ctrl) types the
  // characters of the layout's third level: they are plain characters.
  const bool altGr =
      (event.controlState & state::RightAlt) && (event.controlState & state::LeftCtrl) && c >= 32;
  if (!altGr && (mods & Mod::Alt)) {
    if (const std::optional<std::uint8_t> a = altCharacter(key, c))
      return Key::charKey(*a, Mod::Alt);
    return Key::namedKey(KeyCode::Unknown, mods);
  }
  if (!altGr && (mods & Mod::Ctrl)) {
    // Ctrl with a letter is its control character even where the console
    // gives none; Ctrl-2 is the character 0.
    if (c > 0 && c < 32) return Key::charKey(static_cast<std::uint8_t>(c));
    if (key >= LetterA && key <= LetterZ)
      return Key::charKey(static_cast<std::uint8_t>(key - LetterA + 1));
    if (key == DigitTwo) return Key::charKey(0);
    return Key::namedKey(KeyCode::Unknown, mods);
  }
  if (c == 0) return Key::namedKey(KeyCode::Unknown, mods);
  // A character beyond the code page's reach comes as two halves: the
  // first passes silently, the second is the refused key.
  if (c >= 0xD800 && c <= 0xDBFF) return Key::namedKey(KeyCode::Unknown);
  if (c >= 0xDC00 && c <= 0xDFFF) return Key::namedKey(KeyCode::Unrepresentable);
  if (const std::optional<std::uint8_t> code = cp437::codeFor(c)) return Key::charKey(*code);
  return Key::namedKey(KeyCode::Unrepresentable);
}

}  // namespace

KeyStroke translateKeyEvent(const KeyEvent& event) {
  if (!event.down) return KeyStroke{};
  if (typesNothing(event.virtualKey)) return KeyStroke{true, std::nullopt};
  const std::uint8_t mods = modifiersOf(event.controlState);
  if (std::optional<Key> named = namedKey(event.virtualKey, mods)) return KeyStroke{true, named};
  return KeyStroke{true, characterKey(event, mods)};
}

}  // namespace pelmora::windows
