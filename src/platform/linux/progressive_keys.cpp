#include "platform/linux/progressive_keys.hpp"

#include <array>
#include <string_view>

#include "platform/linux/character_keys.hpp"
#include "platform/linux/key_modifiers.hpp"

namespace pelmora {

namespace {

// How a key number that stands for no character of text becomes a key.
enum class Role : std::uint8_t {
  C0Key,   // Enter, Tab, Esc, Backspace: what a PC keyboard types for them
  Named,   // the named key with the modifiers held
  Keypad,  // a keypad key that types the character it is labelled with
};

struct FunctionalKey {
  int number;
  Role role;
  KeyCode code = KeyCode::Character;
  char character = 0;
};

constexpr std::array<FunctionalKey, 41> FunctionalKeys = {{
    {13, Role::C0Key, KeyCode::Enter},
    {9, Role::C0Key, KeyCode::Tab},
    {27, Role::C0Key, KeyCode::Esc},
    {127, Role::C0Key, KeyCode::Backspace},
    {8, Role::C0Key, KeyCode::Backspace},
    {57362, Role::Named, KeyCode::Break},     // Pause
    {57441, Role::Named, KeyCode::Modifier},  // left Shift
    {57442, Role::Named, KeyCode::Modifier},  // left Ctrl
    {57443, Role::Named, KeyCode::Modifier},  // left Alt
    {57447, Role::Named, KeyCode::Modifier},  // right Shift
    {57448, Role::Named, KeyCode::Modifier},  // right Ctrl
    {57449, Role::Named, KeyCode::Modifier},  // right Alt
    {57453, Role::Named, KeyCode::Modifier},  // AltGr, the right Alt of many layouts
    {57399, Role::Keypad, KeyCode::Character, '0'},
    {57400, Role::Keypad, KeyCode::Character, '1'},
    {57401, Role::Keypad, KeyCode::Character, '2'},
    {57402, Role::Keypad, KeyCode::Character, '3'},
    {57403, Role::Keypad, KeyCode::Character, '4'},
    {57404, Role::Keypad, KeyCode::Character, '5'},
    {57405, Role::Keypad, KeyCode::Character, '6'},
    {57406, Role::Keypad, KeyCode::Character, '7'},
    {57407, Role::Keypad, KeyCode::Character, '8'},
    {57408, Role::Keypad, KeyCode::Character, '9'},
    {57409, Role::Keypad, KeyCode::Character, '.'},
    {57410, Role::Keypad, KeyCode::Character, '/'},
    {57411, Role::Keypad, KeyCode::Character, '*'},
    {57412, Role::Keypad, KeyCode::Character, '-'},
    {57413, Role::Keypad, KeyCode::Character, '+'},
    {57414, Role::C0Key, KeyCode::Enter},
    {57415, Role::Keypad, KeyCode::Character, '='},
    {57416, Role::Keypad, KeyCode::Character, ','},
    {57417, Role::Named, KeyCode::Left},
    {57418, Role::Named, KeyCode::Right},
    {57419, Role::Named, KeyCode::Up},
    {57420, Role::Named, KeyCode::Down},
    {57421, Role::Named, KeyCode::PgUp},
    {57422, Role::Named, KeyCode::PgDn},
    {57423, Role::Named, KeyCode::Home},
    {57424, Role::Named, KeyCode::End},
    {57425, Role::Named, KeyCode::Ins},
    {57426, Role::Named, KeyCode::Del},
}};

// Key numbers in this range name keys, not characters; those missing from
// the table above are keys that a PC keyboard lacks.
constexpr int FirstFunctionalNumber = 57344;
constexpr int LastFunctionalNumber = 63743;
constexpr int LastCodePoint = 0x10FFFF;

// What Shift types with a key of the US layout. Terminals say it themselves
// when asked for alternate keys or for the text; this guess is for when they
// were not asked.
constexpr std::string_view UnshiftedSigns = "`1234567890-=[]\\;',./";
constexpr std::string_view ShiftedSigns = "~!@#$%^&*()_+{}|:\"<>?";

constexpr Key UnknownKey = Key::Named(KeyCode::Unknown);

InputEvents one(Key key) {
  return InputEvents{key};
}

const FunctionalKey* findFunctional(int number) {
  for (const FunctionalKey& k : FunctionalKeys) {
    if (k.number == number) return &k;
  }
  return nullptr;
}

// The keypad types its characters alone or with Shift; with Ctrl or Alt a
// PC keyboard makes other keys of them.
Key keypadKey(char character, std::uint8_t mods) {
  if (mods & (Mod::Ctrl | Mod::Alt)) return UnknownKey;
  return Key::Char(static_cast<std::uint8_t>(character));
}

InputEvents functionalKey(const FunctionalKey& k, std::uint8_t mods) {
  switch (k.role) {
    case Role::C0Key:
      return one(keyForC0Key(k.code, mods));
    case Role::Named:
      return one(Key::Named(k.code, mods));
    case Role::Keypad:
      return one(keypadKey(k.character, mods));
  }
  return one(UnknownKey);
}

// Key numbers are unshifted, so they are small letters; the Latin-1 ones
// differ from their capitals by 0x20 as ASCII's do.
bool isSmallLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

char32_t capital(char32_t c) {
  return c - 0x20;
}

char32_t shiftedSign(char32_t key) {
  const std::size_t at =
      key < 0x80 ? UnshiftedSigns.find(static_cast<char>(key)) : std::string_view::npos;
  return at == std::string_view::npos ? key : static_cast<char32_t>(ShiftedSigns[at]);
}

// The character a text key types, given the shifted key that the terminal
// reported (NoValue when it did not).
char32_t typedCharacter(char32_t key, int shifted, const KeyModifiers& m) {
  const bool shift = (m.mods & Mod::Shift) != 0;
  if (shift && shifted > 0) return static_cast<char32_t>(shifted);
  if (isSmallLetter(key)) return shift != m.capsLock ? capital(key) : key;
  return shift ? shiftedSign(key) : key;
}

// The text field, when the terminal sends one.
InputEvents associatedText(const ControlSequence& seq) {
  InputEvents out;
  if (seq.fields.size() < 3) return out;
  for (int cp : seq.fields[2]) {
    if (cp >= ' ' && cp != 127 && cp <= LastCodePoint) {
      out.push_back(keyForCharacter(static_cast<char32_t>(cp), Mod::None));
    }
  }
  return out;
}

InputEvents textKey(const ControlSequence& seq, char32_t key, const KeyModifiers& m) {
  const bool ctrlOrAlt = (m.mods & (Mod::Ctrl | Mod::Alt)) != 0;
  if (!ctrlOrAlt) {
    InputEvents text = associatedText(seq);
    if (!text.empty()) return text;
  }
  // With Ctrl or Alt a key counts by its place on a PC keyboard, so that
  // Ctrl-C stays Ctrl-C under any layout.
  const int baseLayoutKey = seq.value(0, 2);
  const bool byPlace = ctrlOrAlt && baseLayoutKey > 0;
  if (byPlace) key = static_cast<char32_t>(baseLayoutKey);
  if (m.mods & Mod::Ctrl) {
    if (const auto control = controlCharacterFor(key)) {
      return one(Key::Char(*control, m.mods & Mod::Alt));
    }
  }
  const char32_t c = typedCharacter(key, byPlace ? ControlSequence::NoValue : seq.value(0, 1), m);
  if (c < ' ' || c == 127 || c > LastCodePoint) return one(UnknownKey);
  return one(keyForCharacter(c, m.mods & (Mod::Ctrl | Mod::Alt)));
}

bool hasProgressiveShape(const ControlSequence& seq) {
  if (seq.fields.size() > 3) return false;
  if (!seq.fields.empty() && seq.fields[0].size() > 3) return false;
  return seq.fields.size() < 2 || seq.fields[1].size() <= 2;
}

}  // namespace

InputEvents progressiveKeys(const ControlSequence& seq) {
  if (!hasProgressiveShape(seq)) return one(UnknownKey);
  const KeyModifiers m = modifiersOf(seq, 1);
  if (m.event == KeyEventType::Release) return {};
  if (!m.known) return one(UnknownKey);
  const int number = seq.valueOr(0, 0);
  if (const FunctionalKey* k = findFunctional(number)) return functionalKey(*k, m.mods);
  if (number >= FirstFunctionalNumber && number <= LastFunctionalNumber) return one(UnknownKey);
  return textKey(seq, static_cast<char32_t>(number), m);
}

}  // namespace pelmora
